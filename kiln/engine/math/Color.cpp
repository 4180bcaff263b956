/*
 * Out-of-line text and byte blending for the two colour types; both handle the channels one by one
 * in r, g, b, a order.
 */
#include "kiln/engine/math/Color.h"

#include "kiln/engine/math/MathFormat.h"

#include <cmath>

namespace KilnEngine {

namespace {

constexpr float kByteMin = 0.0f;
constexpr float kByteMax = 255.0f;

// Works in float and truncates, so 0 to 255 at t = 0.5 gives 127. The range checks come before the
// cast because casting NaN or an out-of-range float to uint8_t is undefined.
uint8_t LerpChannel(uint8_t from, uint8_t to, float t) {
    const float value = from + (static_cast<float>(to) - from) * t;
    if (!(value > kByteMin)) // also catches NaN
        return 0;
    if (value >= kByteMax)
        return 255;
    return static_cast<uint8_t>(value);
}

} // namespace

std::string Color32::ToString() const {
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           std::to_string(a) + ")";
}

Color32 Color32::LerpUnclamped(const Color32& from, const Color32& to, float t) {
    return {LerpChannel(from.r, to.r, t), LerpChannel(from.g, to.g, t), LerpChannel(from.b, to.b, t),
            LerpChannel(from.a, to.a, t)};
}

std::string Color::ToString(int decimals) const {
    const float values[] = {r, g, b, a};
    return "RGBA" + MathFormat::Tuple(values, 4, decimals);
}

} // namespace KilnEngine
