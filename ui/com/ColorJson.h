#pragma once
// Colours in settings assets: {"r": 1, "g": 0.5, "b": 0, "a": 1}, channels
// as floats; a missing channel keeps the record's default.

#include "kiln/base/JsonSchema.h"
#include "kiln/engine/math/Color.h"

template <>
struct System::Json::Schema<KilnEngine::Color> {
    static constexpr const char* Name = "Color";
    static auto Fields() {
        using C = KilnEngine::Color;
        return std::tuple{Field("r", &C::r), Field("g", &C::g), Field("b", &C::b), Field("a", &C::a)};
    }
};
