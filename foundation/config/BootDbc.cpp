/*
 * Resolves launcher texts from a table that is loaded on the first lookup and then kept. Each
 * lookup reads the saved language code afresh, so a language change takes effect without reloading
 * the table.
 */
#include "foundation/config/BootDbc.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/seams/SavedSettings.h"
#include "kiln/base/Json.h"
#include "kiln/engine/Resources.h"

namespace {

// The pointer refers into the table; an empty text still counts as found and ends the search.
const std::string* TextIn(const BootDbc::LanguageTexts& texts, const std::string& code) {
    auto found = texts.find(code);
    return found != texts.end() ? &found->second : nullptr;
}

} // namespace

const BootDbc::Table& BootDbc::KeyToLanguages() {
    if (!s_KeyToLanguages) {
        if (std::optional<std::string> text = KilnEngine::Resources::LoadText(BOOT_LANGUAGE_PATH)) {
            s_KeyToLanguages = System::Json::TryParse<Table>(*text);
        }
        // Caching the fallback too means a failed load isn't tried again on later lookups.
        if (!s_KeyToLanguages) s_KeyToLanguages = BuiltInTable();
    }
    return *s_KeyToLanguages;
}

std::string BootDbc::GetUILang(std::string_view key) {
    const Table& table = KeyToLanguages();
    const std::string missing = std::string(key) + kMissingSuffix;
    auto entry = table.find(std::string(key));
    if (entry == table.end()) return missing;
    const LanguageTexts& texts = entry->second;

    const std::optional<std::string> saved = Foundation::Seams::SavedSettings::Current().GetLangCodeSaved();
    if (saved && !saved->empty()) {
        if (const std::string* text = TextIn(texts, *saved)) return *text;
        const size_t dash = saved->find('-');
        // Only the part before the first dash is tried: "zh-hant-tw" goes straight to "zh", never
        // "zh-hant".
        if (dash != std::string::npos) {
            if (const std::string* text = TextIn(texts, saved->substr(0, dash))) return *text;
        }
    }
    if (const std::string* text = TextIn(texts, AppConst::GetDefaultLanguageCode())) return *text;
    return missing;
}

void BootDbc::ResetForTests() {
    // References handed out by KeyToLanguages dangle after this.
    s_KeyToLanguages.reset();
}
