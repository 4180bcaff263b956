#pragma once
// BootDbc: the launcher's text table, key -> language code -> text. It is the
// packaged text resource "dbc/dbc_boot_language" (a JSON object of objects),
// or, when that is missing or doesn't parse, the built-in table of 18 keys in
// "zh", "zht" and "en".
//
// GetUILang(key) takes the text in the saved language code, else in that
// code cut before its first '-', else in the default language code
// (AppConst::GetDefaultLanguageCode), else gives key + ":none" (also for a
// key the table lacks). Not visible to Lua. Main thread only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

class BootDbc {
public:
    using LanguageTexts = std::map<std::string, std::string>;
    using Table = std::map<std::string, LanguageTexts>;

    static constexpr const char* BOOT_LANGUAGE_PATH = "dbc/dbc_boot_language";
    static constexpr const char* kMissingSuffix = ":none";

    static std::string GetUILang(std::string_view key);
    // The whole table, loaded on first use.
    static const Table& KeyToLanguages();
    static const Table& BuiltInTable();

    // Forgets the loaded table (tests).
    static void ResetForTests();

private:
    static inline std::optional<Table> s_KeyToLanguages;
};
