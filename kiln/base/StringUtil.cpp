/*
 * Works byte by byte on UTF-8 text and keeps no state between calls. Trimming is done on views
 * into the caller's text: two helpers measure one whitespace character at either end, the view
 * functions repeat that until nothing matches, and the public functions copy the result into an
 * owned string. Split sends each piece through AddPart, which applies the trim and drop options in
 * one place. Case-insensitive functions fold ASCII letters only, so bytes of multi-byte characters
 * must match exactly.
 */
#include "kiln/base/StringUtil.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Utf.h"

namespace System::StringUtil {

namespace {

// Returns unsigned so that bytes from 0x80 up order above ASCII in CompareIgnoreCase, even where
// plain char is signed.
unsigned char Upper(char c) { return static_cast<unsigned char>(ToUpperAscii(c)); }

// Byte length of the whitespace character at the start of s, or 0.
size_t LeadingSpaceLength(std::string_view s) {
    // DecodeUtf8 needs a position inside the text, so empty input must leave first; the 0 also
    // ends the trimming loop.
    if (s.empty()) return 0;
    size_t pos = 0;
    const char32_t cp = Text::DecodeUtf8(s, pos);
    // U+FFFD from a bad byte is not whitespace, so ill-formed text is kept.
    return IsWhiteSpace(cp) ? pos : 0;
}

// Byte length of the whitespace character at the end of s, or 0.
size_t TrailingSpaceLength(std::string_view s) {
    if (s.empty()) return 0;
    // Every non-ASCII space is 2 or 3 bytes long; find where the last character starts.
    size_t start = s.size() - 1;
    // Limits the walk back to three bytes. For "a" followed by U+3000 (61 E3 80 80) start moves
    // from 3 to 1, the decode ends at 4, and the result is 3.
    const size_t floor = s.size() >= 3 ? s.size() - 3 : 0;
    while (start > floor && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    size_t pos = start;
    const char32_t cp = Text::DecodeUtf8(s, pos);
    // The decoded character must reach the very end. With 20 80 the walk lands on the space, but
    // decoding stops at 1 of 2 bytes, so nothing is trimmed.
    return pos == s.size() && IsWhiteSpace(cp) ? s.size() - start : 0;
}

std::string_view TrimStartView(std::string_view s) {
    while (size_t n = LeadingSpaceLength(s)) s.remove_prefix(n);
    return s;
}

std::string_view TrimEndView(std::string_view s) {
    while (size_t n = TrailingSpaceLength(s)) s.remove_suffix(n);
    return s;
}

std::string_view TrimStartView(std::string_view s, std::string_view chars) {
    // Without this, an empty set would match no byte and the text would come back untrimmed.
    if (chars.empty()) return TrimStartView(s);
    const size_t first = s.find_first_not_of(chars);
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view TrimEndView(std::string_view s, std::string_view chars) {
    if (chars.empty()) return TrimEndView(s);
    const size_t last = s.find_last_not_of(chars);
    // last is an index and substr wants a length: trimming "-" off "ab--" finds last = 1 and keeps
    // 2 bytes.
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

void AddPart(std::vector<std::string>& parts, std::string_view part, StringSplitOptions options) {
    // Trimming has to come before the empty test. Splitting "a, ,b" on a comma gives "a", "b" with
    // both options, but "a", "", "b" with TrimEntries alone.
    if (HasFlag(options, StringSplitOptions::TrimEntries)) part = TrimEndView(TrimStartView(part));
    if (part.empty() && HasFlag(options, StringSplitOptions::RemoveEmptyEntries)) return;
    parts.emplace_back(part);
}

} // namespace

bool IsWhiteSpace(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        // The range ends at U+200A, so the zero-width space U+200B does not count as whitespace.
        return c >= 0x2000 && c <= 0x200A;
    }
}

char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToLowerInvariant(std::string_view s) {
    std::string out(s);
    // Bytes of multi-byte characters lie outside 'A'..'Z' and pass through unchanged, so the text
    // keeps its length and encoding.
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

std::string ToUpperInvariant(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ToUpperAscii(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // ASCII folding never changes the byte count, so different sizes already rule out equality.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

int CompareIgnoreCase(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // '_' against 'a' gives 95 - 65 = 30, since 'a' is folded to 'A' first.
        const int diff = static_cast<int>(Upper(a[i])) - static_cast<int>(Upper(b[i]));
        if (diff != 0) return diff;
    }
    // With an equal common part the shorter text sorts first: "ab" against "ABC" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix) {
    // The size test must come first, because the unsigned subtraction would wrap for a suffix
    // longer than s and substr would then throw.
    return s.size() >= suffix.size() && EqualsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

size_t IndexOfIgnoreCase(std::string_view s, std::string_view value) {
    if (value.size() > s.size()) return std::string_view::npos;
    // Tries every byte offset in turn, so the worst case costs about the product of both lengths.
    for (size_t i = 0; i + value.size() <= s.size(); ++i) {
        if (EqualsIgnoreCase(s.substr(i, value.size()), value)) return i;
    }
    return std::string_view::npos;
}

bool ContainsIgnoreCase(std::string_view s, std::string_view value) {
    return IndexOfIgnoreCase(s, value) != std::string_view::npos;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool EndsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }
bool Contains(std::string_view s, std::string_view value) { return s.find(value) != std::string_view::npos; }

std::string Trim(std::string_view s) { return std::string(TrimEndView(TrimStartView(s))); }
std::string TrimStart(std::string_view s) { return std::string(TrimStartView(s)); }
std::string TrimEnd(std::string_view s) { return std::string(TrimEndView(s)); }
std::string Trim(std::string_view s, std::string_view chars) {
    return std::string(TrimEndView(TrimStartView(s, chars), chars));
}
std::string TrimStart(std::string_view s, std::string_view chars) { return std::string(TrimStartView(s, chars)); }
std::string TrimEnd(std::string_view s, std::string_view chars) { return std::string(TrimEndView(s, chars)); }

std::vector<std::string> Split(std::string_view s, char separator, StringSplitOptions options) {
    // The view points at this function's own parameter, which outlives the call; the returned
    // parts are owned strings.
    return Split(s, std::string_view(&separator, 1), options);
}

std::vector<std::string> Split(std::string_view s, std::string_view separator, StringSplitOptions options) {
    std::vector<std::string> parts;
    // Searching for an empty separator would hit at start every time without advancing, and the
    // loop below would never end.
    if (separator.empty()) {
        AddPart(parts, s, options);
        return parts;
    }
    size_t start = 0;
    while (true) {
        const size_t hit = s.find(separator, start);
        if (hit == std::string_view::npos) break;
        AddPart(parts, s.substr(start, hit - start), options);
        start = hit + separator.size();
    }
    // The tail is added even when empty: "a," gives "a" and "", and empty input gives one empty
    // part unless empty entries are removed.
    AddPart(parts, s.substr(start), options);
    return parts;
}

std::string Replace(std::string_view s, std::string_view oldValue, std::string_view newValue) {
    if (oldValue.empty()) throw ArgumentException("StringUtil.Replace: oldValue is empty");
    std::string out;
    out.reserve(s.size());
    size_t start = 0;
    while (true) {
        const size_t hit = s.find(oldValue, start);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(start, hit - start));
        out.append(newValue);
        // The search goes on after the match in the source, so inserted text is never searched
        // again: replacing "aa" with "b" in "aaa" gives "ba".
        start = hit + oldValue.size();
    }
    out.append(s.substr(start));
    return out;
}

std::string Replace(std::string_view s, char oldChar, char newChar) {
    std::string out(s);
    for (char& c : out) {
        if (c == oldChar) c = newChar;
    }
    return out;
}

// Trimming one end is enough, because it stops at the first character that is not whitespace.
bool IsNullOrWhiteSpace(std::string_view s) { return TrimStartView(s).empty(); }

std::string PadLeft(std::string_view s, size_t totalWidth, char paddingChar) {
    const size_t width = Text::Utf16Length(s);
    // Also keeps the unsigned subtraction below from wrapping.
    if (width >= totalWidth) return std::string(s);
    std::string out(totalWidth - width, paddingChar);
    out.append(s);
    return out;
}

std::string PadRight(std::string_view s, size_t totalWidth, char paddingChar) {
    const size_t width = Text::Utf16Length(s);
    std::string out(s);
    if (width < totalWidth) out.append(totalWidth - width, paddingChar);
    return out;
}

} // namespace System::StringUtil
