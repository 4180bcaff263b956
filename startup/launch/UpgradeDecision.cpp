/*
 * Compares dotted version texts and tells whether the installed one is behind the record's.
 * NeedsUpgrade rules out a missing or empty record version, then relies on the sign of
 * CompareVersions, which draws one part at a time from each text through NextPart and PartValue
 * until a pair differs or both texts are used up.
 */
#include "startup/launch/UpgradeDecision.h"

#include <charconv>
#include <cstdint>

namespace Launch {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One part as int.TryParse reads it (white space and a '+' allowed); 0 otherwise.
int64_t PartValue(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so a single leading plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return 0;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to reach the end makes "1a" read 0 instead of 1; a number past 32 bits,
    // such as 3000000000, also reads 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// The part at `position` and the position after it; a text past its end reads 0.
int64_t NextPart(std::string_view text, size_t& position, bool& more) {
    if (position > text.size()) {
        more = false;
        return 0;
    }
    const size_t dot = text.find('.', position);
    const size_t end = dot == std::string_view::npos ? text.size() : dot;
    const int64_t value = PartValue(text.substr(position, end - position));
    position = end + 1;
    // A trailing dot still leaves one empty part: after "1." the position is 2, equal to the size,
    // so another part follows and reads 0.
    more = position <= text.size();
    return value;
}

} // namespace

int UpgradeDecision::CompareVersions(std::string_view a, std::string_view b) {
    size_t pa = 0;
    size_t pb = 0;
    bool moreA = true;
    bool moreB = true;
    while (moreA || moreB) {
        const int64_t x = moreA ? NextPart(a, pa, moreA) : 0;
        const int64_t y = moreB ? NextPart(b, pb, moreB) : 0;
        // The first unequal pair decides, as numbers: "1.10" against "1.9" gives 10 against 9 and
        // returns 1.
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool UpgradeDecision::NeedsUpgrade(const std::optional<std::string>& recordVersion,
                                   std::string_view installedVersion) {
    if (!recordVersion || recordVersion->empty()) return false;
    return CompareVersions(installedVersion, *recordVersion) < 0;
}

} // namespace Launch
