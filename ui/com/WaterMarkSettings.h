#pragma once
// UC.Com.WaterMarkStyle / WaterMarkSettings: named background styles (a
// two-colour gradient at an angle, the watermark's colour, an optional
// light). GetStyle answers the first style of the name, else the default
// style ("default", a dark blue ground), never nothing.

#include "ui/com/ColorJson.h"

#include "kiln/base/JsonSchema.h"
#include "kiln/engine/math/Color.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace UC::Com {

struct WaterMarkStyle {
    std::string name;
    KilnEngine::Color bgColor;
    KilnEngine::Color bgColor2;
    float gradianAngle = 0.0f;
    KilnEngine::Color waterMaskColor;
    bool needLight = false;
    KilnEngine::Color lightColor;
};

class WaterMarkSettings {
public:
    static constexpr const char* TypeName = "UC.Com.WaterMarkSettings";
    static constexpr const char* kDefaultStyleName = "default";

    const WaterMarkStyle& GetStyle(std::string_view styleName);

    std::vector<WaterMarkStyle> Styles;

private:
    std::shared_ptr<WaterMarkStyle> _defaultStyle;
};

} // namespace UC::Com

template <>
struct System::Json::Schema<UC::Com::WaterMarkStyle> {
    static constexpr const char* Name = "WaterMarkStyle";
    static auto Fields() {
        using S = UC::Com::WaterMarkStyle;
        return std::tuple{Field("name", &S::name),           Field("bgColor", &S::bgColor),
                          Field("bgColor2", &S::bgColor2),   Field("gradianAngle", &S::gradianAngle),
                          Field("waterMaskColor", &S::waterMaskColor), Field("needLight", &S::needLight),
                          Field("lightColor", &S::lightColor)};
    }
};

template <>
struct System::Json::Schema<UC::Com::WaterMarkSettings> {
    static constexpr const char* Name = "WaterMarkSettings";
    static auto Fields() { return std::tuple{Field("Styles", &UC::Com::WaterMarkSettings::Styles)}; }
};
