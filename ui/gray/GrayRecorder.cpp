/*
 * Turns a graphic and the mesh effects beside it grey, and back, on behalf of several holders.
 * MakeGray records and greys on the first holder, Recover restores when the last one leaves.
 * Record and Restore mirror each other through the saved material, text colour and effect records,
 * so an effect type added to one needs the same branch, with the same colour slots, in the other.
 * The grey material is one instance shared by all recorders.
 */
#include "ui/gray/GrayRecorder.h"

#include "ui/effects/UIOutline.h"
#include "ui/effects/UIShadow.h"
#include "ui/gradient/HorizontalGradient.h"
#include "ui/gradient/UIDynamicColor.h"
#include "ui/gradient/UIGradient.h"
#include "ui/gradient/VerticalGradient.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/ui/Shadow.h"
#include "kiln/engine/ui/Text.h"

#include <algorithm>

using namespace KilnEngine;

namespace UC {

namespace {
constexpr const char* kOutlineEmojiShader = "UI/OutlineEmoji";

// Leaked: a handle must not be released during static destruction, after the engine is gone.
Ref<Material>& SharedGray() {
    static auto* s_Gray = new Ref<Material>();
    return *s_Gray;
}
// One list reused by every Record call to spare an allocation; its contents mean nothing between
// calls.
std::vector<Ref<UI::BaseMeshEffect>>& EffectScratch() {
    static auto* s_List = new std::vector<Ref<UI::BaseMeshEffect>>();
    return *s_List;
}

bool IsText(const Ref<UI::Graphic>& graphic) { return graphic.Cast<UI::Text>() != nullptr; }

// Materials with these shaders are neither recorded nor replaced by Record, so the graphic keeps
// its outline while the colours turn grey.
bool IsOutlineShader(const Material& material) {
    return material.shaderName() == UI_::UIOutline::kOutlineShader || material.shaderName() == kOutlineEmojiShader;
}
} // namespace

// The weights add up to 1, so white and existing greys keep their brightness, while pure red
// becomes 0.299. Alpha is kept.
Color GrayRecorder::MakeColorGray(const Color& color) {
    const float grey = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
    return {grey, grey, grey, color.a};
}

// Created on first use, and again after ResetForTests has dropped the handle.
Ref<Material> GrayRecorder::GrayMaterial() {
    Ref<Material>& gray = SharedGray();
    if (!gray) {
        gray = Object::Create<Material>(std::string(GrayShader));
        gray->SetFloat("_ColorFactor", 0.0f);
    }
    return gray;
}

// Each holder counts once however often it asks, so a single Recover undoes repeated calls.
// Without a graphic the holder is not even noted.
void GrayRecorder::MakeGray(int64_t holder) {
    if (!graphic) return;
    if (std::find(m_Holders.begin(), m_Holders.end(), holder) != m_Holders.end()) return;
    m_Holders.push_back(holder);
    // Already grey for another holder: what it recorded is the original.
    if (m_Holders.size() == 1) Record();
}

// An unknown holder changes nothing. With holders 1 and 2, Recover(1) leaves the graphic grey and
// Recover(2) restores it. The holder is removed even if the graphic is gone.
void GrayRecorder::Recover(int64_t holder) {
    const auto found = std::find(m_Holders.begin(), m_Holders.end(), holder);
    if (found == m_Holders.end()) return;
    m_Holders.erase(found);
    if (m_Holders.empty() && graphic) Restore();
}

// Has to run on the original state: a second run without Restore between would save grey values as
// the originals.
void GrayRecorder::Record() {
    _graphicSpecialMat = nullptr;
    const Ref<Material> material = graphic->material();
    const Ref<Material> standard = graphic->defaultMaterial();
    if (material && material != standard && !IsOutlineShader(*material)) _graphicSpecialMat = material;
    // True in every case but an outline shader's material. Text keeps its material here too and is
    // greyed through its colour further down.
    if (_graphicSpecialMat || !material || material == standard) {
        const Ref<Material> gray = GrayMaterial();
        if (!IsText(graphic)) graphic->set_material(gray);
    }

    _effRecords.clear();
    std::vector<Ref<UI::BaseMeshEffect>>& effects = EffectScratch();
    graphic->Owner()->GetComponents<UI::BaseMeshEffect>(effects);
    for (const Ref<UI::BaseMeshEffect>& effect : effects) {
        if (const auto shadow = effect.Cast<UI::Shadow>()) {
            // Effects with a single colour leave the second slot unused; Restore reads only the
            // first for them.
            _effRecords.push_back({effect, {shadow->effectColor(), Color()}});
            shadow->set_effectColor(MakeColorGray(shadow->effectColor()));
        } else if (const auto outline = effect.Cast<UI_::UIOutline>()) {
            _effRecords.push_back({effect, {outline->m_color, Color()}});
            outline->m_color = MakeColorGray(outline->m_color);
            outline->Repain();
        } else if (const auto uiShadow = effect.Cast<UI_::UIShadow>()) {
            _effRecords.push_back({effect, {uiShadow->ShadowColor, Color()}});
            uiShadow->ShadowColor = MakeColorGray(uiShadow->ShadowColor);
        } else if (const auto dynamic = effect.Cast<UIDynamicColor>()) {
            // The colour slot carries a flag here: red 1 means the component was enabled, red 0
            // that it was not. Disabling it stops both its scrolling and its overwriting of vertex
            // colours.
            _effRecords.push_back({effect, {dynamic->enabled() ? Color(1, 1, 1, 1) : Color(0, 0, 0, 1), Color()}});
            dynamic->set_enabled(false);
        } else if (const auto gradient = effect.Cast<UIGradient>()) {
            _effRecords.push_back({effect, {gradient->m_color1, gradient->m_color2}});
            gradient->m_color1 = MakeColorGray(gradient->m_color1);
            gradient->m_color2 = MakeColorGray(gradient->m_color2);
        } else if (const auto horizontal = effect.Cast<Gradient::HorizontalGradient>()) {
            _effRecords.push_back({effect, {horizontal->m_LeftColor, horizontal->m_RightColor}});
            horizontal->m_LeftColor = MakeColorGray(horizontal->m_LeftColor);
            horizontal->m_RightColor = MakeColorGray(horizontal->m_RightColor);
        } else if (const auto vertical = effect.Cast<Gradient::VerticalGradient>()) {
            _effRecords.push_back({effect, {vertical->m_TopColor, vertical->m_BottomColor}});
            vertical->m_TopColor = MakeColorGray(vertical->m_TopColor);
            vertical->m_BottomColor = MakeColorGray(vertical->m_BottomColor);
        }
    }
    // Drops the handles, so the shared list does not keep holding this object's components, but
    // keeps the vector's capacity.
    effects.clear();

    // Saved for every graphic, though only text has its colour changed and put back.
    _textColor = graphic->color();
    if (IsText(graphic)) graphic->set_color(MakeColorGray(_textColor));
    // Fields written directly do not dirty the mesh themselves.
    if (!_effRecords.empty()) graphic->SetVerticesDirty();
}

void GrayRecorder::Restore() {
    // The second test keeps two empty handles from counting as a match. If something else replaced
    // the grey material meanwhile, that one stays unless a custom material was recorded, which is
    // then put back.
    if (graphic->material() == SharedGray() && SharedGray()) {
        // No custom material: back to the default, as nothing was assigned.
        graphic->set_material(_graphicSpecialMat ? _graphicSpecialMat : Ref<Material>());
    } else if (_graphicSpecialMat) {
        graphic->set_material(_graphicSpecialMat);
    }
    if (IsText(graphic)) graphic->set_color(_textColor);
    _graphicSpecialMat = nullptr;

    // Puts back the recorded values, so colours set on these effects while grey are lost.
    for (const EffectRecord& record : _effRecords) {
        const Ref<UI::BaseMeshEffect>& effect = record.effect;
        // The effect may have been destroyed since it was recorded.
        if (!effect) continue;
        if (const auto shadow = effect.Cast<UI::Shadow>()) {
            shadow->set_effectColor(record.colors[0]);
        } else if (const auto outline = effect.Cast<UI_::UIOutline>()) {
            outline->m_color = record.colors[0];
            outline->Repain();
        } else if (const auto uiShadow = effect.Cast<UI_::UIShadow>()) {
            uiShadow->ShadowColor = record.colors[0];
        } else if (const auto dynamic = effect.Cast<UIDynamicColor>()) {
            // Reads back the flag that Record stored in red, so a component that was already
            // disabled stays disabled.
            dynamic->set_enabled(record.colors[0].r == 1.0f);
        } else if (const auto gradient = effect.Cast<UIGradient>()) {
            gradient->m_color1 = record.colors[0];
            gradient->m_color2 = record.colors[1];
        } else if (const auto horizontal = effect.Cast<Gradient::HorizontalGradient>()) {
            horizontal->m_LeftColor = record.colors[0];
            horizontal->m_RightColor = record.colors[1];
        } else if (const auto vertical = effect.Cast<Gradient::VerticalGradient>()) {
            vertical->m_TopColor = record.colors[0];
            vertical->m_BottomColor = record.colors[1];
        }
    }
    // Asked before the records are cleared, because their presence decides whether the mesh needs
    // a rebuild.
    if (!_effRecords.empty()) graphic->SetVerticesDirty();
    _effRecords.clear();
}

void GrayRecorder::ResetForTests() { SharedGray() = nullptr; }

} // namespace UC
