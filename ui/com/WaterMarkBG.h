#pragma once
// UC.Com.WaterMarkBG: a background whose gradient, watermark and light
// colours come from a named style of its watermark settings, applied when
// it starts and at each ChangeStyle.

#include "ui/com/WaterMarkSettings.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/SettingsAsset.h"

#include <string>

class UIGradient;

namespace KilnEngine::UI {
class Graphic;
class Image;
} // namespace KilnEngine::UI

namespace UC::Com {

class WaterMarkBG : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Com.WaterMarkBG";

    const std::string& styleName() const noexcept { return _styleName; }
    void ChangeStyle(const std::string& newStyle);

    void Start() override;

    KilnEngine::Ref<KilnEngine::UI::Image> _background;
    KilnEngine::Ref<KilnEngine::UI::Graphic> _waterMask;
    KilnEngine::Ref<UIGradient> _gradian;
    KilnEngine::Ref<KilnEngine::SettingsAsset<WaterMarkSettings>> _settings;
    std::string _styleName;
    KilnEngine::Ref<KilnEngine::UI::Graphic> _light;

private:
    void Refresh();
};

} // namespace UC::Com
