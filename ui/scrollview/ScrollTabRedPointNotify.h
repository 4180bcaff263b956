#pragma once
// UC.ScrollTabRedPointNotify: watches markers (red points) inside a scrolled
// tab bar and shows an indicator at the bar's start or end while a marker
// is scrolled out of view on that side. Checks when enabled, every third
// frame and when a marker is added; destroyed or inactive markers are
// skipped.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <vector>

namespace KilnEngine {
class RectTransform;
class SceneObject;
namespace UI {
class ScrollRect;
}
} // namespace KilnEngine

namespace UC {

class ScrollTabRedPointNotify : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.ScrollTabRedPointNotify";

    KilnEngine::Ref<KilnEngine::SceneObject> leftOrTopRedTips;
    KilnEngine::Ref<KilnEngine::SceneObject> rightOrBottomRedTips;
    std::vector<KilnEngine::Ref<KilnEngine::RectTransform>> _redPoints;
    KilnEngine::Ref<KilnEngine::UI::ScrollRect> _scrollRect;

    void AddTabRedPoint(const KilnEngine::Ref<KilnEngine::RectTransform>& redPointTrans);
    void UpdateRedTips();

    void OnEnable() override;
    void Update() override;

    static void RegisterSerialization();

protected:
    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;

private:
    void Check(const KilnEngine::RectTransform& marker, const KilnEngine::RectTransform& viewport, bool horizontal,
               bool& start, bool& end) const;

    std::vector<KilnEngine::Ref<KilnEngine::RectTransform>> _runtimeRedPoints;
    int32_t _frameInterval = 0;
};

} // namespace UC
