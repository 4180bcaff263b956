/*
 * Turns a quality number into either a flat colour on the text or a colour cycle run by a
 * UIDynamicColor on the same object. SetQuality moves between the two and remembers the last
 * number. SetQualityText goes through it first, then writes the text even when the quality is
 * unchanged.
 */
#include "ui/com/QualityText.h"

#include "ui/com/ColorSettings.h"
#include "ui/gradient/UIDynamicColor.h"

#include "foundation/helper/Util.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Text.h"

using namespace KilnEngine;

namespace UC::Com {

void QualityText::Awake() {
    if (!_graphic) _graphic = Owner()->GetComponent<UI::Text>();
    _dynamicColor = Owner()->GetComponent<UIDynamicColor>();
}

void QualityText::SetQuality(int32_t quality) {
    if (quality == _quality) return;
    // Disabled before the choice is made, so going from 4 to 1 leaves no enabled cycle beside the
    // flat colour.
    if (_dynamicColor) _dynamicColor->set_enabled(false);
    _quality = quality;
    const std::shared_ptr<ColorSettings> settings = ColorSettings::colorIns();
    if (quality == 4 || quality == 5) {
        _dynamicColor = Helper::Util::GetOrAddComponent<UIDynamicColor>(Ref<SceneObject>(Owner()));
        _dynamicColor->set_enabled(true);
        // The component may be one used before; without the reset, going from 4 to 5 would add the
        // three colours a second time.
        _dynamicColor->ResetColors();
        if (settings) {
            _dynamicColor->AddColor(settings->qualityColorOrange);
            _dynamicColor->AddColor(settings->qualityColorPurple);
            _dynamicColor->AddColor(settings->qualityColorBlue);
        }
        _dynamicColor->Speed = kCycleSpeed;
        return;
    }
    if (!settings || !_graphic) return;
    switch (quality) {
    case 1: _graphic->set_color(settings->qualityBlue); break;
    case 2: _graphic->set_color(settings->qualityPurple); break;
    case 3: _graphic->set_color(settings->qualityOrange); break;
    default: _graphic->set_color(settings->qualityWhite); break;
    }
}

void QualityText::SetQualityText(const std::string& content, int32_t quality) {
    SetQuality(quality);
    if (_graphic) _graphic->set_text(content);
}

} // namespace UC::Com
