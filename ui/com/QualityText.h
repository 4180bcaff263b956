#pragma once
// UC.Com.QualityText: colours its text by item quality from the colour
// settings: 1 blue, 2 purple, 3 orange, 4 and 5 a scrolling colour cycle
// (orange, purple, blue; the text's own colour is left alone), anything
// else white. Applying the quality already applied does nothing.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <string>

class UIDynamicColor;

namespace KilnEngine::UI {
class Text;
}

namespace UC::Com {

class QualityText : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Com.QualityText";
    static constexpr float kCycleSpeed = 5.0f;

    void SetQuality(int32_t quality);
    void SetQualityText(const std::string& content, int32_t quality);

    void Awake() override;

    KilnEngine::Ref<KilnEngine::UI::Text> _graphic;
    KilnEngine::Ref<UIDynamicColor> _dynamicColor;
    int32_t _quality = -1;
};

} // namespace UC::Com
