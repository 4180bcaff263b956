/*
 * Turns a SystemLanguage into its name and back through one table, so both directions agree. The
 * table's order must match the enumeration, and a name left out would leave a null pointer at its
 * end.
 */
#include "kiln/engine/SystemLanguage.h"

#include <array>

namespace KilnEngine {

namespace {
// Indexed by value: the enumeration is dense from 0 to Unknown.
constexpr std::array<const char*, static_cast<size_t>(SystemLanguage::Unknown) + 1> kNames{
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
};
} // namespace

const char* SystemLanguageName(SystemLanguage language) {
    // A negative value becomes a huge unsigned index, so the one comparison below covers both
    // ends.
    auto index = static_cast<size_t>(language);
    return index < kNames.size() ? kNames[index] : "Unknown";
}

std::optional<SystemLanguage> ParseSystemLanguage(std::string_view name) {
    // The match is exact and case-sensitive: "english" gives nullopt. "Unknown" is itself an entry
    // and parses to that value, so it differs from a failed parse.
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) return static_cast<SystemLanguage>(i);
    }
    return std::nullopt;
}

} // namespace KilnEngine
