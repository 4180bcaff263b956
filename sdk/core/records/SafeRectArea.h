/*
 * Holds four integer insets, one for each screen edge, and maps them to lower-case JSON keys.
 */
#pragma once
// Insets of the screen's safe area, in pixels.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct SafeRectArea {
    // The edges run alphabetically, not clockwise, so a positional initialiser such as {10, 0, 0,
    // 40} gives Bottom 10 and Top 40.
    int32_t Bottom = 0;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::SafeRectArea> {
    static constexpr const char* Name = "SafeRectArea";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::SafeRectArea;
        return std::tuple{
            Field("bottom", &T::Bottom),
            Field("left", &T::Left),
            Field("right", &T::Right),
            Field("top", &T::Top)
        };
    }
};
