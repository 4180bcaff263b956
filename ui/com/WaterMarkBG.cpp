/*
 * Applies one named style to the gradient, watermark and light. Start and ChangeStyle both end in
 * Refresh, which looks the style up again each time and skips targets that are not set.
 */
#include "ui/com/WaterMarkBG.h"

#include "ui/gradient/UIGradient.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Graphic.h"

using namespace KilnEngine;

namespace UC::Com {

void WaterMarkBG::Start() { Refresh(); }

void WaterMarkBG::ChangeStyle(const std::string& newStyle) {
    _styleName = newStyle;
    Refresh();
}

void WaterMarkBG::Refresh() {
    if (!_settings) return;
    const WaterMarkStyle& style = _settings->value().GetStyle(_styleName);
    if (_gradian) {
        _gradian->m_color1 = style.bgColor;
        _gradian->m_color2 = style.bgColor2;
        _gradian->m_angle = style.gradianAngle;
        // The gradient's fields are written directly, so its graphic must be marked dirty for the
        // new values to be drawn.
        if (const Ref<UI::Graphic> target = _gradian->graphic()) target->SetVerticesDirty();
    }
    if (_waterMask) _waterMask->set_color(style.waterMaskColor);
    if (_light) {
        _light->Owner()->SetActive(style.needLight);
        _light->set_color(style.lightColor);
    }
}

} // namespace UC::Com
