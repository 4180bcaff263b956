/*
 * Checks how boot texts are looked up before the game's own tables are there to use. BootDbc loads
 * a packaged table once, or its built-in one if that is missing or malformed, and picks a text by
 * the saved language, then its prefix, then a default that depends on the applied configuration.
 * Tests therefore write the table before the first lookup, while language and configuration may
 * change between lookups.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/BootDbc.h"


namespace {

using ConfigTests::ConfigTest;

class BootDbcTest : public ConfigTest {
protected:
    void UseTable(const char* json) { folder.Write("Resources/dbc/dbc_boot_language.json", json); }
    void SaveLanguage(std::optional<std::string> code) { saves->SetLangCodeSaved(std::move(code)); }
    static void Abroad(bool abroad) {
        auto conf = Config(1);
        conf->is_abroad = abroad;
        AppConst::set_RemoteConf(conf);
    }
};

struct LangCase {
    const char* name;
    std::optional<std::string> saved;
    bool abroad;
    const char* key;
    const char* expected;
};

TEST_F(BootDbcTest, LanguageFallsBackFromTheSavedCodeToItsPrefixToTheDefault) {
    UseTable(R"({"hint": {"zh": "提示", "zh-cn": "提示CN", "en": "Hint", "pt": "Dica"},
                 "only_zh": {"zh": "中"}, "empty": {}})");
    // "pt-br" finds no text and is cut to "pt". The default is not cut: "ja" leads to "zh-cn",
    // which only_zh lacks, so the result is the key with ":none" although a "zh" text exists.
    const LangCase cases[] = {
        {"exact code", "en", false, "hint", "Hint"},
        {"exact code with a region", "zh-cn", false, "hint", "提示CN"},
        {"prefix before the dash", "pt-br", false, "hint", "Dica"},
        {"prefix of a table without the full code", "zh-cn", false, "only_zh", "中"},
        {"unknown code takes the home default", "ja", false, "hint", "提示CN"},
        {"unknown code abroad takes English", "ja", true, "hint", "Hint"},
        {"no saved code", std::nullopt, true, "hint", "Hint"},
        {"default whole, never cut", "ja", false, "only_zh", "only_zh:none"},
        {"no language at all", "en", false, "empty", "empty:none"},
        {"missing key", "en", false, "clear_cache", "clear_cache:none"},
    };
    for (const LangCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveLanguage(c.saved);
        Abroad(c.abroad);
        EXPECT_EQ(BootDbc::GetUILang(c.key), c.expected);
    }
}

TEST_F(BootDbcTest, BuiltInTableWhenThePackagedOneIsMissing) {
    SaveLanguage("zh-cn");
    // No table was written, so this count is that of the built-in one.
    EXPECT_EQ(BootDbc::KeyToLanguages().size(), 18u);
    EXPECT_EQ(BootDbc::GetUILang("server_is_maintaining"), "服务器正在维护中。预计还有{0}分钟。");
    SaveLanguage("en");
    EXPECT_EQ(BootDbc::GetUILang("wifi_update_prompting"), "Not connected to WiFi. Continue with update?");
    SaveLanguage("zht");
    EXPECT_EQ(BootDbc::GetUILang("parse_config_failed"), "配寘數據解析失敗，將重新進入遊戲。");
    // ja in a build not for abroad: the default "zh-cn" isn't a code of the built-in table.
    SaveLanguage("ja");
    EXPECT_EQ(BootDbc::GetUILang("hint"), "hint:none");
    // Here the key is what fails: the "zh-cn" lookup above already found a "zh" text through its
    // prefix.
    SaveLanguage("zh");
    EXPECT_EQ(BootDbc::GetUILang("clear_cache"), "clear_cache:none");
}

TEST_F(BootDbcTest, AMalformedPackagedTableFallsBackToTheBuiltInOne) {
    // Text cut short, a list instead of an object, a number as a text and a null as a text.
    const char* broken[] = {"{\"hint\": ", "[\"hint\"]", R"({"hint": {"en": 5}})", R"({"hint": {"en": null}})"};
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        // The table loaded in the previous round would otherwise answer, and this text would never
        // be read.
        BootDbc::ResetForTests();
        UseTable(text);
        SaveLanguage("en");
        // The broken tables have no "confirm", so "OK" can only come from the built-in one.
        EXPECT_EQ(BootDbc::GetUILang("confirm"), "OK");
    }
}

TEST_F(BootDbcTest, TheTableIsLoadedOnce) {
    UseTable(R"({"hint": {"en": "first"}})");
    SaveLanguage("en");
    EXPECT_EQ(BootDbc::GetUILang("hint"), "first");
    // Replacing the file has no effect, since the first lookup already loaded the table.
    UseTable(R"({"hint": {"en": "second"}})");
    EXPECT_EQ(BootDbc::GetUILang("hint"), "first");
}

} // namespace
