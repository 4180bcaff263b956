/*
 * Decides whether the characters at a '<' form a tag and, if so, what it means. Parse isolates the
 * name and the text up to '>', narrows both to ASCII, then checks the value by the rules of that
 * name, with small helpers that refuse partly valid values. The tag is reset first and filled in
 * along the way, so its fields mean nothing after a false result.
 */
#include "kiln/engine/ui/text/RichTextTag.h"

#include "kiln/engine/math/ColorUtility.h"

#include <charconv>
#include <cmath>
#include <string>

namespace KilnEngine::TextDetail {

namespace {

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsNameChar(char16_t c) { return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'; }

// ASCII only: tag values are ASCII; anything else makes the tag text.
bool ToAscii(std::u16string_view in, std::string& out) {
    out.clear();
    for (char16_t c : in) {
        if (c > 0x7E || c < 0x20) return false;
        out.push_back(static_cast<char>(c));
    }
    return true;
}

// Removes one pair of matching quotes; a lone or mismatched quote stays in the value.
std::string Unquote(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The whole text must be a number: "12px", "+5", an empty string and values too large for an int
// all fail.
bool ParseInt(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    size_t used = 0;
    // std::stof throws on text that is no number or is out of range. It accepts "inf" and "nan",
    // which the finite check below turns away.
    try {
        value = std::stof(text, &used);
    } catch (...) {
        return false;
    }
    return used == text.size() && std::isfinite(value);
}

// Reads `key=value` pairs separated by spaces.
template <class Visit>
bool ForEachAttribute(const std::string& text, Visit&& visit) {
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) break;
        // The split ignores quotes, so a quoted value cannot hold a space: in a="b c" the second
        // piece, c", has no '=' and fails the tag.
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        if (!visit(pair.substr(0, eq), Unquote(pair.substr(eq + 1)))) return false;
        pos = end;
    }
    return true;
}

} // namespace

bool RichTextTag::Parse(std::u16string_view text, RichTextTag& tag) {
    tag = RichTextTag();
    // The shortest tag, such as <b>, has three units, which also makes text[1] readable below.
    if (text.size() < 3 || text[0] != u'<') return false;
    size_t pos = 1;
    if (text[pos] == u'/') {
        tag.closing = true;
        ++pos;
    }
    const size_t nameStart = pos;
    if (pos >= text.size() || !IsLetter(text[pos])) return false;
    while (pos < text.size() && IsNameChar(text[pos])) ++pos;
    std::string name;
    if (!ToAscii(text.substr(nameStart, pos - nameStart), name)) return false;
    // The rest up to '>' on the same line, without another '<'.
    size_t close = pos;
    while (close < text.size() && text[close] != u'>') {
        if (text[close] == u'<' || text[close] == u'\n' || text[close] == u'\r') return false;
        ++close;
    }
    if (close >= text.size()) return false;
    std::string rest;
    if (!ToAscii(text.substr(pos, close - pos), rest)) return false;
    // A self-closing slash is dropped before values are read, so <quad size=20/> leaves "
    // size=20".
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (!rest.empty() && rest[0] != '=' && rest[0] != ' ') return false;
    tag.length = close + 1;

    std::string lower;
    for (char c : name) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    const std::string value = !rest.empty() && rest[0] == '=' ? Unquote(rest.substr(1)) : std::string();
    const bool hasValue = !rest.empty() && rest[0] == '=';

    if (lower == "b" || lower == "i") {
        if (!rest.empty()) return false;
        tag.kind = lower == "b" ? Kind::Bold : Kind::Italic;
        return true;
    }
    if (lower == "size") {
        tag.kind = Kind::Size;
        // A closing tag takes no value: </size=5> is plain text.
        if (tag.closing) return rest.empty();
        return hasValue && ParseInt(value, tag.size) && tag.size >= 1 && tag.size <= MaxSize;
    }
    if (lower == "color") {
        tag.kind = Kind::Color;
        if (tag.closing) return rest.empty();
        return hasValue && ColorUtility::TryParseHtmlString(value, tag.color);
    }
    if (lower == "material") {
        tag.kind = Kind::Material;
        if (tag.closing) return rest.empty();
        int index = 0;
        // The index is checked but not stored in the tag.
        return hasValue && ParseInt(value, index) && index >= 0;
    }
    // A closing quad falls through to Other, so </quad> is markup without effect.
    if (lower == "quad" && !tag.closing) {
        tag.kind = Kind::Quad;
        // Attributes may follow '=' directly, so <quad=size=20> reads like <quad size=20>.
        const std::string attributes = hasValue ? rest.substr(1) : rest;
        return ForEachAttribute(attributes, [&](const std::string& key, const std::string& v) {
            float number = 0.0f;
            int index = 0;
            if (key == "material") return ParseInt(v, index);
            if (!ParseFloat(v, number)) return false;
            if (key == "size") tag.quadSize = number;
            else if (key == "x") tag.x = number;
            else if (key == "y") tag.y = number;
            else if (key == "width") tag.width = number;
            else if (key == "height") tag.height = number;
            // An unknown key passes if its value is a number. quadSize starts at 0, so a quad that
            // names no size is rejected.
            return true;
        }) && tag.quadSize > 0.0f;
    }
    tag.kind = Kind::Other;
    return true;
}

} // namespace KilnEngine::TextDetail
