/*
 * Groups dialog settings into one value that can pass through JSON, with the schema giving the key
 * of each member.
 */
#pragma once
// A native dialog's texts and options.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct DialogStyle {
    std::optional<std::string> Title;
    std::optional<std::string> Content;
    // An unset label stays nullopt and does not turn into an empty string, so the record keeps the
    // two cases apart.
    std::optional<std::string> NegativeButton;
    std::optional<std::string> PositiveButton;
    // Defaults to false, so a style is not cancellable unless its creator says so.
    bool Cancellable = false;
    int32_t WindowSize = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::DialogStyle> {
    static constexpr const char* Name = "DialogStyle";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::DialogStyle;
        return std::tuple{
            Field("title", &T::Title),
            Field("content", &T::Content),
            Field("negativeButton", &T::NegativeButton),
            Field("positiveButton", &T::PositiveButton),
            Field("cancellable", &T::Cancellable),
            Field("windowSize", &T::WindowSize)
        };
    }
};
