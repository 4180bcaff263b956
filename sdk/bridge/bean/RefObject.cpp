/*
 * Concatenation keeps the member order fixed; only Kind can hold characters that need JSON
 * escaping.
 */
#include "sdk/bridge/bean/RefObject.h"

#include <nlohmann/json.hpp>

namespace Wendal::Cross::Bean {

std::string RefObject::ToJson() const {
    return "{\"__ref\":" + std::to_string(Ref) + ",\"__type\":" + nlohmann::json(Kind).dump() + "}";
}

} // namespace Wendal::Cross::Bean
