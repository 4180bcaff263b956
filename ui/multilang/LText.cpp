/*
 * Fetches and shows the text within one call: the key goes to the Lua lookup, the result through
 * the callback, and the final value into set_text. Enabling the component and setting a key both
 * lead into RefreshLanguage, while ApplyStats is a separate entry that changes layout and style
 * but not the text.
 */
#include "ui/multilang/LText.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/RectTransform.h"

#include <optional>

using namespace KilnEngine;

namespace UC::MultiLang {

LuaGlobal LText::s_RegisterUILanguageText("__RegisterUILanguageText");
LuaGlobal LText::s_GetUILanguageValue("__GetUILanguageValue");
LuaGlobal LText::s_RemoveLangText("__RemoveLangText");

void LText::ResetForTests() {
    s_RegisterUILanguageText.Reset();
    s_GetUILanguageValue.Reset();
    s_RemoveLangText.Reset();
}

void LText::set_LangKey(const std::string& value) {
    m_langKey = value;
    RefreshLanguage();
}

void LText::RefreshLanguage() {
    const std::shared_ptr<LuaInterface::LuaFunction> lookup = s_GetUILanguageValue.Get();
    // With an empty key the current text stays and the callback is not run.
    if (m_langKey.empty()) return;
    std::optional<std::string> value;
    if (lookup) value = lookup->Invoke<std::optional<std::string>>(m_langKey);
    // The callback's result replaces the looked-up value, so an empty result ends as empty text
    // even when the lookup found something. It also runs when the lookup gave nothing.
    if (OnLangRefreshLua && OnLangRefreshLua->IsAlive())
        value = OnLangRefreshLua->Invoke<std::optional<std::string>>(value);
    set_text(value.value_or(std::string()));
}

void LText::ApplyStats(const std::string& code) {
    const LTextStats* stats = PickStats(m_stats, code);
    if (!stats) return;
    // The record's scale has no z, so the rectangle's present z is passed back in.
    if (const Ref<RectTransform> rect = rectTransform()) ApplyLayout(*rect, *stats, rect->localScale().z);
    set_color(stats->Color);
    set_alignment(stats->Align);
    set_fontSize(stats->FontSize);
    set_lineSpacing(stats->LineSpacing);
    set_horizontalOverflow(stats->HOverFlow ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap);
    set_verticalOverflow(stats->VOverFlow ? VerticalWrapMode::Overflow : VerticalWrapMode::Truncate);
    set_resizeTextForBestFit(stats->BestFit);
    set_resizeTextMinSize(stats->MinSize);
    set_resizeTextMaxSize(stats->MaxSize);
}

void LText::Awake() {
    Text::Awake();
    if (const auto registerText = s_RegisterUILanguageText.Get()) registerText->Invoke(Ref<LText>(this));
}

void LText::OnEnable() {
    Text::OnEnable();
    RefreshLanguage();
}

void LText::OnDestroy() {
    Text::OnDestroy();
    // The callback goes even when the removal throws.
    struct Release {
        std::shared_ptr<LuaInterface::LuaFunction>& function;
        ~Release() { ReleaseLuaFunction(function); }
    } release{OnLangRefreshLua};
    if (const auto remove = s_RemoveLangText.Get()) remove->Invoke(Ref<LText>(this));
}

} // namespace UC::MultiLang
