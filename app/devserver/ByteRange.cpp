/*
 * Turns a Range header and a file size into the whole file, one inclusive byte span, or
 * unsatisfiable. Select splits the text and ParseNumber vets the numbers before the size is
 * consulted, so a malformed header means the whole file even when the file is empty. ContentRange
 * words the result and needs the same size.
 */
#include "app/devserver/ByteRange.h"

#include <charconv>

namespace App::DevServer {

namespace {

constexpr std::string_view kUnitPrefix = "bytes=";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Digits only (no sign, no spaces), fitting 64 bits.
std::optional<uint64_t> ParseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone can still overflow: 18446744073709551616 is one past the 64-bit maximum, so
    // from_chars reports an error and the number counts as malformed.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::string ByteRange::ContentRange(uint64_t size) const {
    if (kind == Kind::Partial) {
        return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
    }
    return "bytes */" + std::to_string(size);
}

ByteRange ByteRange::Select(const std::optional<std::string>& header, uint64_t size) {
    ByteRange whole;
    if (!header) return whole;
    std::string_view spec = Trim(*header);
    if (!spec.starts_with(kUnitPrefix)) return whole;
    spec = Trim(spec.substr(kUnitPrefix.size()));
    // Several ranges would need a multipart answer; no downloader asks for one.
    if (spec.find(',') != std::string_view::npos) return whole;
    const size_t dash = spec.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view firstText = Trim(spec.substr(0, dash));
    const std::string_view lastText = Trim(spec.substr(dash + 1));

    ByteRange unsatisfiable;
    unsatisfiable.kind = Kind::Unsatisfiable;
    ByteRange range;
    range.kind = Kind::Partial;
    if (firstText.empty()) {
        const std::optional<uint64_t> suffix = ParseNumber(lastText);
        if (!suffix) return whole;
        // An empty file must leave here, because size - 1 below would wrap around.
        if (*suffix == 0 || size == 0) return unsatisfiable;
        // For 1000 bytes, "bytes=-200" gives 800..999; "bytes=-5000" starts at 0, as the
        // subtraction would wrap.
        range.first = *suffix >= size ? 0 : size - *suffix;
        range.last = size - 1;
        return range;
    }
    const std::optional<uint64_t> first = ParseNumber(firstText);
    if (!first) return whole;
    std::optional<uint64_t> last;
    if (!lastText.empty()) {
        last = ParseNumber(lastText);
        if (!last || *last < *first) return whole;
    }
    if (*first >= size) return unsatisfiable;
    range.first = *first;
    // For 1000 bytes, both "bytes=900-" and "bytes=900-5000" end at 999. The check above keeps
    // first at or below size - 1.
    range.last = last && *last < size ? *last : size - 1;
    return range;
}

} // namespace App::DevServer
