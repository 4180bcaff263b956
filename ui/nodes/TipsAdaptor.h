#pragma once
// UC.TipsAdaptor: places a tip box next to a target rectangle, beside it
// when the target is near a side edge and the box fits on the other side,
// else above it (or below, near the top), kept inside the root's side
// edges; and shows the arrow that points at the target. Positions are in
// the local space of the tip root; the box's pivot is its top-left corner.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/RectTransform.h"

namespace UC {

class TipsAdaptor : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.TipsAdaptor";

    void Show(const KilnEngine::Ref<KilnEngine::RectTransform>& targetRt);

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    KilnEngine::Ref<KilnEngine::RectTransform> _tipsRoot;
    KilnEngine::Ref<KilnEngine::RectTransform> _tipsContainer;
    KilnEngine::Ref<KilnEngine::RectTransform> _leftArrow;
    KilnEngine::Ref<KilnEngine::RectTransform> _rightArrow;
    KilnEngine::Ref<KilnEngine::RectTransform> _topArrow;
    KilnEngine::Ref<KilnEngine::RectTransform> _bottomArrow;
    float _horizonSafeArea = 50.0f;
    float _arrowSize = 25.0f;
    float _gapToEdge = 10.0f;
    float _gapToTop = 60.0f;
};

} // namespace UC
