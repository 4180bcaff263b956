#pragma once
// UC.PendingEffect: makes a row of graphics cycle their authored colours,
// one place toward the start of the row every `_interval` seconds, each
// easing toward its goal over `_lerpTime` (0 or less: the goal at once).

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/Graphic.h"

#include <vector>

namespace UC {

class PendingEffect : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.PendingEffect";

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    std::vector<KilnEngine::Ref<KilnEngine::UI::Graphic>> _graphics;
    float _interval = 0.1f;
    float _lerpTime = 0.1f;

private:
    std::vector<KilnEngine::Color> _srcColors;
    std::vector<KilnEngine::Color> _dstColors;
    float _duration = 0.0f;
    int _colorOffset = 0;
};

} // namespace UC
