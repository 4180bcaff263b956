/*
 * Turns the raw bytes of a list into a HotFileList in two steps: Decode makes text of them, and
 * TryParse splits that text into lines and fields and checks each value. Decode has no failure
 * result of its own, so bytes that are no list at all only show up in TryParse. There, a short
 * line is skipped, while a full line with a bad value ends the parse with its line number.
 */
#include "startup/launch/HotFileListParser.h"

#include "foundation/zipping/GZipCodec.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Utf.h"
#include "startup/launch/HotFileListPaths.h"

#include <charconv>
#include <exception>
#include <vector>

namespace Launch {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Well-formed text is copied as it is; otherwise it is rebuilt code point by code point. The
// reserve is only a starting size, as U+FFFD takes three bytes and may replace a single bad one.
std::string ValidUtf8(std::string_view bytes) {
    if (System::Text::IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    System::Text::ForEachCodePoint(bytes, [&](char32_t cp) { System::Text::AppendUtf8(text, cp); });
    return text;
}

std::string_view AsChars(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Fields of one line split at ';' (at most kFieldCount; the rest is ignored).
std::vector<std::string_view> Fields(std::string_view line) {
    // The views point into the line, so the text must outlive them. "a;b;c;d;e" gives a, b, c and
    // d; "a;b" gives two fields, and the caller skips such a line.
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (fields.size() < HotFileListParser::kFieldCount) {
        const size_t next = line.find(HotFileListParser::kSeparator, start);
        if (next == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, next - start));
        start = next + 1;
    }
    return fields;
}

bool IsMd5(std::string_view text) {
    if (text.size() != HotFileListParser::kMd5HexDigits) return false;
    for (char c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

} // namespace

HotFileListParser::DecodedText HotFileListParser::Decode(std::span<const uint8_t> bytes) {
    DecodedText decoded;
    try {
        const std::vector<uint8_t> inflated = Zipping::GZipCodec::Decompress(bytes);
        decoded.text = ValidUtf8(AsChars(inflated));
        return decoded;
    } catch (...) {
        // A failed unzip is not an error here: the reason is kept and the original bytes are read
        // as text below.
        decoded.plain = true;
        decoded.gzipError = System::DescribeException(std::current_exception());
    }
    decoded.text = ValidUtf8(AsChars(bytes));
    return decoded;
}

std::optional<int32_t> HotFileListParser::ParseSize(std::string_view field) {
    while (!field.empty() && IsSpace(field.front())) field.remove_prefix(1);
    while (!field.empty() && IsSpace(field.back())) field.remove_suffix(1);
    // std::from_chars takes no '+', so one is dropped here. It does take '-', so the digit test
    // that follows is what keeps negative sizes out; it also stops "++5".
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty() || field.front() < '0' || field.front() > '9') return std::nullopt;
    int32_t value = 0;
    const auto [end, failure] = std::from_chars(field.data(), field.data() + field.size(), value);
    // "12a" stops at the 'a', leaving end short of the field's end; "2147483648" fails as out of
    // range for 32 bits.
    if (failure != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::optional<HotFileList> HotFileListParser::TryParse(std::string_view text, std::string* error) {
    HotFileList list;
    size_t lineNumber = 0;
    size_t start = 0;
    // Captures lineNumber by reference, so the message names the line being read when it is
    // called.
    auto refuse = [&](const std::string& why) -> std::optional<HotFileList> {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    // start may equal the size: after a final line feed one last empty line is read and skipped.
    // Without a further line feed, start becomes size + 1, which ends the loop.
    while (start <= text.size()) {
        const size_t feed = text.find('\n', start);
        std::string_view line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        start = feed == std::string_view::npos ? text.size() + 1 : feed + 1;
        // Counted before any skip, so the number in an error matches the line in the text, blank
        // lines included.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < kFieldCount) continue;

        HotFileInfo info;
        info.Version = std::string(fields[0]);
        info.Path = std::string(fields[1]);
        info.Md5 = std::string(fields[2]);
        const std::optional<int32_t> size = ParseSize(fields[3]);
        if (!size) return refuse("size '" + std::string(fields[3]) + "' is not a byte count");
        info.ByteSize = *size;
        if (std::string why = HotFileListPaths::CheckVersion(info.Version); !why.empty()) return refuse(why);
        if (std::string why = HotFileListPaths::CheckPath(info.Path); !why.empty()) return refuse(why);
        if (!IsMd5(info.Md5)) return refuse("MD5 '" + info.Md5 + "' of '" + info.Path + "' is not 32 hex digits");
        // Copied because info is moved into Add before the message would need its path.
        const std::string path = info.Path;
        if (!list.Add(std::move(info))) return refuse("path '" + path + "' is listed twice");
    }
    if (error) error->clear();
    return list;
}

} // namespace Launch
