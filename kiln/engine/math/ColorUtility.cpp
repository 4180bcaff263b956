/*
 * Converts between HTML colour text and colours, by way of bytes in both directions. When parsing,
 * the first character picks the route: '#' leads to the hex reader alone, other text is looked up
 * by name. Failure travels up as an empty optional, and the public methods write their output only
 * once a whole value exists. When writing, the conversion to Color32 clamps channels to 0..1
 * first.
 */
#include "kiln/engine/math/ColorUtility.h"

#include <array>
#include <cctype>
#include <optional>

namespace KilnEngine {

namespace {

struct NamedColor {
    std::string_view name;
    Color32 value;
};

constexpr uint8_t kOpaque = 255;

// The array size must match the number of entries: a spare slot would have an empty name, which
// empty text would match. Some values differ from the Color presets of the same name: "green" here
// is (0, 128, 0) while Color::green() is full green, which is "lime" here, and "yellow" is pure
// (255, 255, 0).
constexpr std::array<NamedColor, 22> kNamedColors = {{
    {"red", {0xff, 0x00, 0x00, kOpaque}},       {"cyan", {0x00, 0xff, 0xff, kOpaque}},
    {"blue", {0x00, 0x00, 0xff, kOpaque}},      {"darkblue", {0x00, 0x00, 0xa0, kOpaque}},
    {"lightblue", {0xad, 0xd8, 0xe6, kOpaque}}, {"purple", {0x80, 0x00, 0x80, kOpaque}},
    {"yellow", {0xff, 0xff, 0x00, kOpaque}},    {"lime", {0x00, 0xff, 0x00, kOpaque}},
    {"fuchsia", {0xff, 0x00, 0xff, kOpaque}},   {"white", {0xff, 0xff, 0xff, kOpaque}},
    {"silver", {0xc0, 0xc0, 0xc0, kOpaque}},    {"grey", {0x80, 0x80, 0x80, kOpaque}},
    {"black", {0x00, 0x00, 0x00, kOpaque}},     {"orange", {0xff, 0xa5, 0x00, kOpaque}},
    {"brown", {0xa5, 0x2a, 0x2a, kOpaque}},     {"maroon", {0x80, 0x00, 0x00, kOpaque}},
    {"green", {0x00, 0x80, 0x00, kOpaque}},     {"olive", {0x80, 0x80, 0x00, kOpaque}},
    {"navy", {0x00, 0x00, 0x80, kOpaque}},      {"teal", {0x00, 0x80, 0x80, kOpaque}},
    {"aqua", {0x00, 0xff, 0xff, kOpaque}},      {"magenta", {0xff, 0x00, 0xff, kOpaque}},
}};

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because tolower is undefined for negative values other than EOF,
        // which a plain char can hold for non-ASCII text.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<Color32> ParseHex(std::string_view digits) {
    constexpr size_t kMaxDigits = 8;
    // Also keeps the loop below inside values, which has room for eight digits. A lone "#" arrives
    // here as empty text and is rejected.
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != kMaxDigits)
        return std::nullopt;
    int values[kMaxDigits];
    for (size_t i = 0; i < digits.size(); ++i) {
        values[i] = HexValue(digits[i]);
        if (values[i] < 0)
            return std::nullopt;
    }
    // Alpha stays opaque unless the text has 4 or 8 digits and so overwrites it.
    uint8_t channels[4] = {0, 0, 0, kOpaque};
    if (digits.size() <= 4) {
        // One digit per channel: "f" means "ff".
        for (size_t i = 0; i < digits.size(); ++i)
            channels[i] = static_cast<uint8_t>(values[i] * 17);
    } else {
        // Two digits per channel, high one first: "80" gives 8 * 16 + 0 = 128.
        for (size_t i = 0; i < digits.size() / 2; ++i)
            channels[i] = static_cast<uint8_t>(values[2 * i] * 16 + values[2 * i + 1]);
    }
    return Color32(channels[0], channels[1], channels[2], channels[3]);
}

std::optional<Color32> Parse(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        return ParseHex(text.substr(1));
    }
    for (const auto& named : kNamedColors) {
        if (EqualsIgnoreCase(text, named.name))
            return named.value;
    }
    return std::nullopt;
}

void AppendHexByte(std::string& text, uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    text.push_back(kDigits[value >> 4]);
    text.push_back(kDigits[value & 0x0f]);
}

} // namespace

bool ColorUtility::TryParseHtmlString(std::string_view htmlString, Color32& color) {
    const auto parsed = Parse(htmlString);
    if (!parsed)
        return false;
    color = *parsed;
    return true;
}

bool ColorUtility::TryParseHtmlString(std::string_view htmlString, Color& color) {
    Color32 parsed;
    // Passing a Color32 selects the byte overload. The local keeps color unchanged on failure.
    if (!TryParseHtmlString(htmlString, parsed))
        return false;
    color = parsed;
    return true;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color) {
    // Rounds to bytes once for all channels: 0.5 becomes 128 and prints as "80". Alpha is dropped,
    // not blended in.
    const Color32 bytes = color;
    std::string text;
    text.reserve(6);
    AppendHexByte(text, bytes.r);
    AppendHexByte(text, bytes.g);
    AppendHexByte(text, bytes.b);
    return text;
}

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) {
    std::string text = ToHtmlStringRGB(color);
    AppendHexByte(text, static_cast<Color32>(color).a);
    return text;
}

} // namespace KilnEngine
