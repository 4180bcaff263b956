/*
 * Finds a style by name in list order, falling back to one built on the first miss and reused
 * afterwards.
 */
#include "ui/com/WaterMarkSettings.h"

#include "ui/com/ColorSettings.h"

namespace UC::Com {

// The reference may point into Styles, so do not hold it while that list changes.
const WaterMarkStyle& WaterMarkSettings::GetStyle(std::string_view styleName) {
    for (const WaterMarkStyle& style : Styles)
        if (style.name == styleName) return style;
    if (!_defaultStyle) {
        _defaultStyle = std::make_shared<WaterMarkStyle>();
        _defaultStyle->name = kDefaultStyleName;
        _defaultStyle->bgColor = ColorSettings::Rgb(55, 60, 87);
        _defaultStyle->waterMaskColor = ColorSettings::Rgb(59, 64, 91);
    }
    return *_defaultStyle;
}

} // namespace UC::Com
