#pragma once
// The name patterns the device judge reads, matched as the regular
// expressions they stand for would match them (search from the left, '.'
// not crossing a newline, '$' at the end or before one final newline),
// in linear time on any input:
//   Mali:        "mali-([a-z]*)(\d+)$"
//   PowerVR etc: "<prefix>.+?(\d+)$"
//   Apple model: "(.+?)(\d+),(\d+)"
// Digits are ASCII digits. Results view into the text.

#include <optional>
#include <string_view>

namespace DeviceScoring {

struct MaliModel {
    std::string_view series; // the letters, maybe empty
    std::string_view digits;
};

struct AppleModel {
    std::string_view family;     // "iPhone"
    std::string_view generation; // "12"
};

std::optional<MaliModel> MatchMaliModel(std::string_view name);
// The digits captured after `prefix` and at least one more character.
std::optional<std::string_view> MatchTrailingNumber(std::string_view name, std::string_view prefix);
std::optional<AppleModel> MatchAppleModel(std::string_view model);

} // namespace DeviceScoring
