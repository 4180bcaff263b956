#pragma once
// UTF-8 / UTF-16 conversion and UTF-16 counting over UTF-8 text. Strings are
// UTF-8 in this program, but lengths and offsets the game sees are UTF-16
// code units (what .NET string.Length counts), so these helpers bridge both.
//
// Ill-formed input never throws: each maximal ill-formed subsequence of UTF-8
// (as the Unicode standard defines it) and each lone surrogate of UTF-16
// becomes one U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace System::Text {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;
inline constexpr char32_t MaxCodePoint = 0x10FFFF;

// Decodes the code point starting at text[pos] and advances pos past it
// (at least one byte). Ill-formed sequences yield U+FFFD. pos must be < size.
char32_t DecodeUtf8(std::string_view text, size_t& pos);

// Appends the UTF-8 form of cp; surrogates and values above U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// UTF-16 code units needed for cp (1 or 2).
constexpr size_t Utf16UnitCount(char32_t cp) { return cp >= 0x10000 && cp <= MaxCodePoint ? 2 : 1; }

// Calls fn(char32_t) for every code point of the UTF-8 text.
template <class Fn>
void ForEachCodePoint(std::string_view utf8, Fn&& fn) {
    size_t pos = 0;
    while (pos < utf8.size()) fn(DecodeUtf8(utf8, pos));
}

bool IsValidUtf8(std::string_view text);
size_t CodePointCount(std::string_view utf8);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Number of UTF-16 code units the text has once converted.
size_t Utf16Length(std::string_view utf8);

// The UTF-8 text of UTF-16 units [start, start + length), clamped to the text
// (never throws). A surrogate pair is never split: when the start falls on
// the second half of a pair, the result starts after that pair; when the end
// falls inside a pair, the pair is dropped. Ill-formed input comes out with
// U+FFFD in place of each bad sequence.
std::string Utf16Substring(std::string_view utf8, size_t start, size_t length);

} // namespace System::Text
