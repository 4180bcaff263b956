#pragma once
// The colour setters the effects share: an HTML colour string ("#" put in
// front when missing) that leaves the colour alone when it does not parse,
// and bytes over 255.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/ColorUtility.h"

#include <string>
#include <string_view>

namespace UC::Effects {

inline void SetColorFromHex(KilnEngine::Color& color, std::string_view hex) {
    std::string text(hex);
    if (text.empty() || text.front() != '#') text.insert(text.begin(), '#');
    KilnEngine::Color parsed;
    if (KilnEngine::ColorUtility::TryParseHtmlString(text, parsed)) color = parsed;
}

inline KilnEngine::Color ColorFromBytes(float r, float g, float b, float a) noexcept {
    constexpr float kByte = 255.0f;
    return {r / kByte, g / kByte, b / kByte, a / kByte};
}

} // namespace UC::Effects
