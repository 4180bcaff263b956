#pragma once
// A boxed boolean result. Made implicitly from a bool and usable directly as
// a condition (`if (result)`).

#include "kiln/base/JsonSchema.h"

#include <tuple>

namespace Brenn::Base::Boxed {

class CrossBool {
public:
    // The JSON reader needs a blank value to fill; it is false.
    CrossBool() = default;
    CrossBool(bool value) : Value(value) {}

    explicit operator bool() const { return Value; }
    bool operator!() const { return !Value; }

    friend bool operator==(const CrossBool&, const CrossBool&) = default;

    bool Value = false;
};

} // namespace Brenn::Base::Boxed

template <>
struct System::Json::Schema<Brenn::Base::Boxed::CrossBool> {
    static constexpr const char* Name = "CrossBool";
    static auto Fields() { return std::tuple{Field("Value", &Brenn::Base::Boxed::CrossBool::Value)}; }
};
