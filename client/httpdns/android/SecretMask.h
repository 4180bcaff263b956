#pragma once
// Failure texts of the HTTP-DNS plug-in may echo what they were given; the
// account id and secret key are masked before such a text is logged.

#include <string>
#include <string_view>
#include <vector>

namespace CustomSdk {

inline constexpr std::string_view kMaskedSecret = "***";

// Every occurrence of each non-empty secret replaced by kMaskedSecret,
// longer secrets first (so one inside another leaves nothing behind).
std::string MaskSecrets(std::string text, std::vector<std::string_view> secrets);

} // namespace CustomSdk
