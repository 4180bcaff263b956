#pragma once
// Result of an SDK operation that completes without a value.

#include "kiln/base/JsonSchema.h"

#include <tuple>

namespace Brenn::Base::Boxed {

class CrossVoid {};

} // namespace Brenn::Base::Boxed

// Travels as an empty JSON object.
template <>
struct System::Json::Schema<Brenn::Base::Boxed::CrossVoid> {
    static constexpr const char* Name = "CrossVoid";
    static auto Fields() { return std::tuple{}; }
};
