#include "foundation/device/DeviceModelPatterns.h"

#include <algorithm>

namespace DeviceScoring {

namespace {

constexpr std::string_view kMaliPrefix = "mali-";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// Where '$' can match: the end, or just before one final newline.
bool AtEnd(std::string_view text, size_t i) {
    return i == text.size() || (i + 1 == text.size() && text[i] == '\n');
}

} // namespace

std::optional<MaliModel> MatchMaliModel(std::string_view name) {
    for (size_t p = name.find(kMaliPrefix); p != std::string_view::npos; p = name.find(kMaliPrefix, p + 1)) {
        const size_t lettersBegin = p + kMaliPrefix.size();
        size_t digitsBegin = lettersBegin;
        while (digitsBegin < name.size() && IsLowerLetter(name[digitsBegin])) ++digitsBegin;
        size_t digitsEnd = digitsBegin;
        while (digitsEnd < name.size() && IsDigit(name[digitsEnd])) ++digitsEnd;
        // Fewer letters would leave a letter where the digits must start, so the greedy split is the only one.
        if (digitsEnd > digitsBegin && AtEnd(name, digitsEnd)) {
            return MaliModel{name.substr(lettersBegin, digitsBegin - lettersBegin),
                             name.substr(digitsBegin, digitsEnd - digitsBegin)};
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> MatchTrailingNumber(std::string_view name, std::string_view prefix) {
    // The digits must end where '$' matches; only the last run of digits can.
    const size_t end = (!name.empty() && name.back() == '\n') ? name.size() - 1 : name.size();
    size_t runBegin = end;
    while (runBegin > 0 && IsDigit(name[runBegin - 1])) --runBegin;
    if (runBegin == end) return std::nullopt;
    const size_t lastNewline = end == 0 ? std::string_view::npos : name.substr(0, end).rfind('\n');

    for (size_t p = name.find(prefix); p != std::string_view::npos; p = name.find(prefix, p + 1)) {
        const size_t anyBegin = p + prefix.size();
        // '.' does not cross a newline.
        if (lastNewline != std::string_view::npos && lastNewline >= anyBegin) continue;
        // The lazy part takes at least one character and stops at the first place the digits reach the end.
        const size_t digitsBegin = std::max(anyBegin + 1, runBegin);
        if (digitsBegin >= end) continue;
        return name.substr(digitsBegin, end - digitsBegin);
    }
    return std::nullopt;
}

std::optional<AppleModel> MatchAppleModel(std::string_view model) {
    // A match never spans a newline, and a line where its first start fails has no match at all.
    size_t lineBegin = 0;
    while (lineBegin <= model.size()) {
        size_t lineEnd = model.find('\n', lineBegin);
        if (lineEnd == std::string_view::npos) lineEnd = model.size();
        size_t e = lineBegin + 1;
        while (e < lineEnd) {
            if (!IsDigit(model[e])) {
                ++e;
                continue;
            }
            size_t runEnd = e;
            while (runEnd < lineEnd && IsDigit(model[runEnd])) ++runEnd;
            if (runEnd + 1 < lineEnd && model[runEnd] == ',' && IsDigit(model[runEnd + 1])) {
                return AppleModel{model.substr(lineBegin, e - lineBegin), model.substr(e, runEnd - e)};
            }
            // Every later start inside this run ends at the same place and fails the same way.
            e = runEnd;
        }
        if (lineEnd == model.size()) break;
        lineBegin = lineEnd + 1;
    }
    return std::nullopt;
}

} // namespace DeviceScoring
