/*
 * Converts between bytes and Base64 text, with one encoder and one decoder serving both the
 * standard and the URL form. The public methods only choose the alphabet and the padding rule. The
 * encoder turns three bytes into four characters; the decoder looks each character up in a
 * 256-entry table and gathers six bits at a time until four digits yield three bytes. The tables
 * are built at compile time and never change, so calls share no mutable state.
 */
#include "kiln/base/Base64.h"

#include <array>

namespace System {

namespace {

constexpr char StandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char UrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char Padding = '=';
constexpr int8_t Invalid = -1;
constexpr int8_t Whitespace = -2;

using DecodeTable = std::array<int8_t, 256>;

// Every entry starts as Invalid because zero is the value of a real digit, 'A'. '=' is in neither
// alphabet and stays Invalid, so the decoder must test for it before rejecting invalid characters.
constexpr DecodeTable MakeTable(const char* alphabet) {
    DecodeTable table{};
    for (auto& entry : table) entry = Invalid;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    for (char c : {' ', '\t', '\r', '\n'}) table[static_cast<uint8_t>(c)] = Whitespace;
    return table;
}

constexpr DecodeTable StandardTable = MakeTable(StandardAlphabet);
constexpr DecodeTable UrlTable = MakeTable(UrlAlphabet);

std::string EncodeWith(std::span<const uint8_t> bytes, const char* alphabet, bool pad) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The bytes 4D 61 6E become the sextets 19, 22, 5, 46, which the standard alphabet writes
        // as "TWFu".
        uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        text += alphabet[group >> 18 & 0x3F];
        text += alphabet[group >> 12 & 0x3F];
        text += alphabet[group >> 6 & 0x3F];
        text += alphabet[group & 0x3F];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: 4D alone gives sextets 19 and 16, so "TQ", or "TQ=="
        // when padded.
        uint32_t group = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text += alphabet[group >> 18 & 0x3F];
        text += alphabet[group >> 12 & 0x3F];
        if (rest == 2) text += alphabet[group >> 6 & 0x3F];
        if (pad) text.append(3 - rest, Padding);
    }
    return text;
}

std::optional<std::vector<uint8_t>> DecodeWith(std::string_view text, const DecodeTable& table,
                                               bool paddingRequired) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    uint32_t group = 0;
    int digits = 0;    // sextets in the current group
    int padding = 0;   // '=' seen; only whitespace and more '=' may follow
    for (char c : text) {
        // The cast keeps characters above 127 from becoming negative indexes where char is signed.
        int8_t value = table[static_cast<uint8_t>(c)];
        if (value == Whitespace) continue;
        // After "TQ" the sum is 2, then 3, so two '=' pass; a third meets 4 and is refused.
        if (c == Padding) {
            // Padding only after two or three digits of a group.
            if (digits + padding < 2 || digits + padding >= 4) return std::nullopt;
            ++padding;
            continue;
        }
        // A digit after padding is refused, so two padded texts joined together do not decode.
        if (value == Invalid || padding > 0) return std::nullopt;
        group = group << 6 | static_cast<uint32_t>(value);
        if (++digits == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            bytes.push_back(static_cast<uint8_t>(group >> 8));
            bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            digits = 0;
        }
    }
    if (digits == 1) return std::nullopt; // six bits cannot make a byte
    if (digits > 0) {
        // A padded group is complete (digits + padding == 4); unpadded only when allowed.
        if (padding > 0 ? digits + padding != 4 : paddingRequired) return std::nullopt;
        // Moves the digits to the top of the 24 bits, as in a full group: "TQ" becomes 4D0000,
        // whose first byte is 4D.
        group <<= 6 * (4 - digits);
        bytes.push_back(static_cast<uint8_t>(group >> 16));
        if (digits == 3) bytes.push_back(static_cast<uint8_t>(group >> 8));
    } else if (padding > 0) {
        return std::nullopt;
    }
    return bytes;
}

// The span only borrows the text, which must outlive its use.
std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

} // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) { return EncodeWith(bytes, StandardAlphabet, true); }
std::string Base64::Encode(std::string_view bytes) { return Encode(AsBytes(bytes)); }
// Unpadded "TQ" gives nullopt here, while empty text gives an empty vector.
std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view text) {
    return DecodeWith(text, StandardTable, true);
}

std::string Base64::EncodeUrl(std::span<const uint8_t> bytes) { return EncodeWith(bytes, UrlAlphabet, false); }
std::string Base64::EncodeUrl(std::string_view bytes) { return EncodeUrl(AsBytes(bytes)); }
// Takes "TQ" and "TQ==" but not "TQ=", since padding, once begun, must complete the group.
std::optional<std::vector<uint8_t>> Base64::DecodeUrl(std::string_view text) {
    return DecodeWith(text, UrlTable, false);
}

} // namespace System
