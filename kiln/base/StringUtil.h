#pragma once
// Culture-free string helpers with the behaviour of the .NET string members
// game code was written against. Strings are UTF-8. Case mapping is ASCII
// only (invariant, ordinal); whitespace is the Unicode White_Space set as
// .NET Char.IsWhiteSpace sees it, so ideographic and no-break spaces trim.
// Widths (PadLeft/PadRight) count UTF-16 code units, like .NET lengths.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace System {

enum class StringSplitOptions {
    None = 0,
    RemoveEmptyEntries = 1, // drop empty parts (after trimming, when both are set)
    TrimEntries = 2,        // trim whitespace off every part
};

constexpr StringSplitOptions operator|(StringSplitOptions a, StringSplitOptions b) {
    return static_cast<StringSplitOptions>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(StringSplitOptions value, StringSplitOptions flag) {
    return (static_cast<int>(value) & static_cast<int>(flag)) != 0;
}

namespace StringUtil {

// Unicode White_Space, as .NET Char.IsWhiteSpace.
bool IsWhiteSpace(char32_t c);

char ToLowerAscii(char c);
char ToUpperAscii(char c);
std::string ToLowerInvariant(std::string_view s);
std::string ToUpperInvariant(std::string_view s);

// Ordinal, ASCII case-insensitive (OrdinalIgnoreCase). Compare returns <0, 0 or >0
// and folds to upper case first, as .NET does, so '_' sorts after letters.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix);
bool ContainsIgnoreCase(std::string_view s, std::string_view value);
// Byte index of the first match, or npos. An empty value matches at 0.
size_t IndexOfIgnoreCase(std::string_view s, std::string_view value);

// Ordinal.
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
bool Contains(std::string_view s, std::string_view value);

// Whitespace trimming.
std::string Trim(std::string_view s);
std::string TrimStart(std::string_view s);
std::string TrimEnd(std::string_view s);
// Trimming of the given bytes (ASCII characters); an empty set trims whitespace, as in .NET.
std::string Trim(std::string_view s, std::string_view chars);
std::string TrimStart(std::string_view s, std::string_view chars);
std::string TrimEnd(std::string_view s, std::string_view chars);

std::vector<std::string> Split(std::string_view s, char separator,
                               StringSplitOptions options = StringSplitOptions::None);
// An empty separator never matches: the result is the whole string (subject to options).
std::vector<std::string> Split(std::string_view s, std::string_view separator,
                               StringSplitOptions options = StringSplitOptions::None);

// Joins anything iterable whose elements convert to std::string_view.
template <class Range>
std::string Join(std::string_view separator, const Range& items) {
    std::string out;
    bool first = true;
    for (const auto& item : items) {
        if (!first) out.append(separator);
        first = false;
        out.append(std::string_view(item));
    }
    return out;
}
inline std::string Join(std::string_view separator, std::initializer_list<std::string_view> items) {
    return Join<std::initializer_list<std::string_view>>(separator, items);
}

// Replaces every non-overlapping occurrence, left to right. An empty
// oldValue throws System::ArgumentException (as .NET does).
std::string Replace(std::string_view s, std::string_view oldValue, std::string_view newValue);
std::string Replace(std::string_view s, char oldChar, char newChar);

inline bool IsNullOrEmpty(std::string_view s) { return s.empty(); }
inline bool IsNullOrEmpty(const std::string& s) { return s.empty(); }
inline bool IsNullOrEmpty(const std::optional<std::string>& s) { return !s || s->empty(); }
inline bool IsNullOrEmpty(const char* s) { return s == nullptr || *s == '\0'; }
bool IsNullOrWhiteSpace(std::string_view s);
inline bool IsNullOrWhiteSpace(const std::string& s) { return IsNullOrWhiteSpace(std::string_view(s)); }
inline bool IsNullOrWhiteSpace(const std::optional<std::string>& s) { return !s || IsNullOrWhiteSpace(*s); }
inline bool IsNullOrWhiteSpace(const char* s) { return s == nullptr || IsNullOrWhiteSpace(std::string_view(s)); }

// Pads to totalWidth UTF-16 units; text already that wide comes back unchanged.
std::string PadLeft(std::string_view s, size_t totalWidth, char paddingChar = ' ');
std::string PadRight(std::string_view s, size_t totalWidth, char paddingChar = ' ');

} // namespace StringUtil
} // namespace System
