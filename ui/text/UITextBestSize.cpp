/*
 * Fits a text's font size to the height of its rectangle by measuring the text at trial sizes.
 * ModifyMesh is the entry: it tries the maximum size first, falls back to the bisection, and hands
 * a differing size to a coroutine. Start has to have found the text and the rectangle, or
 * ModifyMesh does nothing.
 */
#include "ui/text/UITextBestSize.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace KilnEngine;

namespace UC::UI_ {

namespace {

bool Approximately(float a, float b) {
    constexpr float kRelative = 0.000001f;
    // The tolerance is relative, about 0.0001 for values near 100. The denormal floor keeps it
    // above zero, so two zeros still compare equal under the strict less-than.
    const float tolerance =
        std::max(kRelative * std::max(std::fabs(a), std::fabs(b)), 8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(a - b) < tolerance;
}

} // namespace

void UITextBestSize::set_MaxFontSize(int value) {
    m_maxFontSize = std::min(value, MAX_FONT_SIZE);
    // The rebuild this asks for is what measures against the new maximum. Before Start there is no
    // text, and the value is only stored.
    if (m_text) m_text->SetAllDirty();
}

void UITextBestSize::Start() {
    m_text = Owner()->GetComponent<UI::Text>();
    m_rectTransform = Owner()->GetComponent<RectTransform>();
    if (m_text && m_text->resizeTextForBestFit()) m_text->set_resizeTextForBestFit(false);
}

void UITextBestSize::OnEnable() {
    m_enable = true;
    BaseMeshEffect::OnEnable();
}

void UITextBestSize::OnDisable() {
    m_enable = false;
    BaseMeshEffect::OnDisable();
}

TextGenerationSettings UITextBestSize::SettingsAt(int fontSize) const {
    TextGenerationSettings settings = m_text->GetGenerationSettings(m_rectTransform->rect().size());
    settings.fontSize = fontSize;
    settings.resizeTextForBestFit = false;
    // Vertical overflow keeps the rectangle's height from cutting the text, so the full height is
    // measured.
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    return settings;
}

// In the rectangle's units, as the rectangle is measured.
float UITextBestSize::PreferredHeightAt(int fontSize) const {
    const float pixels = m_text->cachedTextGeneratorForLayout().GetPreferredHeight(m_text->text(), SettingsAt(fontSize));
    return pixels / m_text->pixelsPerUnit();
}

void UITextBestSize::ModifyMesh(UI::VertexHelper&) {
    if (!m_text || !m_rectTransform || !m_enable || m_text->fontSize() <= 0) return;
    const float h = PreferredHeightAt(m_maxFontSize);
    // The height is rounded down here: in a rectangle 30.6 high the maximum size is taken at once
    // only if it measures 30 or less.
    int size = h <= std::floor(m_rectTransform->rect().height) ? m_maxFontSize : GetPerferredFontSize();
    if (size == kNoChange) return;
    size = std::max(size, kSmallestSize);
    if (size != m_text->fontSize()) StartCoroutine(ApplyAtEndOfFrame(size));
}

int UITextBestSize::GetPerferredFontSize() {
    const float H = m_rectTransform->rect().height;
    if (Approximately(H, PreferredHeightAt(m_text->fontSize()))) return kNoChange;
    int lo = 0, hi = MAX_FONT_SIZE, size = kSearchStart;
    // Each probe measures the midpoint. From 150 a text that is too high sets hi to 150 and tries
    // 75; if that fits, lo becomes 75 and 112 is next. Once hi is lo + 1, a fitting probe moves
    // nothing, and kProbes ends the loop.
    for (int probe = 0; probe < kProbes && lo < hi; ++probe) {
        const float h = PreferredHeightAt(size);
        if (Approximately(H, h)) break;
        const int mid = (lo + hi) / 2;
        if (H < h) hi = mid;
        else lo = mid;
        size = (lo + hi) / 2;
    }
    return size;
}

Routine UITextBestSize::ApplyAtEndOfFrame(int size) {
    co_await WaitForEndOfFrame{};
    // Checked again because the component may have been disabled, or the text lost, during the
    // wait.
    if (m_text && m_rectTransform && m_enable) m_text->set_fontSize(size);
}

} // namespace UC::UI_
