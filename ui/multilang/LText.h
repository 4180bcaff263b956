#pragma once
// UC.MultiLang.LText: a text that shows the Lua game's text for its language
// key. It tells the game's registry of itself when made and when destroyed
// (__RegisterUILanguageText, __RemoveLangText), asks __GetUILanguageValue
// for the text of its key whenever enabled or given a key, passes it through
// OnLangRefreshLua when that is set, and takes a per-language layout from
// its records (ApplyStats). Globals not defined yet are skipped; errors
// raised inside them reach the caller.

#include "ui/multilang/LangStats.h"
#include "ui/multilang/LuaGlobals.h"

#include "kiln/engine/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace UC::MultiLang {

class LText : public KilnEngine::UI::Text {
public:
    static constexpr const char* TypeName = "UC.MultiLang.LText";

    const std::string& LangKey() const noexcept { return m_langKey; }
    void set_LangKey(const std::string& value);
    void RefreshLanguage();
    void ApplyStats(const std::string& code);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    static LuaGlobal s_RegisterUILanguageText;
    static LuaGlobal s_GetUILanguageValue;
    static LuaGlobal s_RemoveLangText;
    static void ResetForTests();

    std::string m_langKey;
    std::vector<LTextStats> m_stats;
    std::shared_ptr<LuaInterface::LuaFunction> OnLangRefreshLua;
};

} // namespace UC::MultiLang
