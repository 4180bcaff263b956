#pragma once
// The form in which a program object is handed to the native side:
// {"__ref":<id>,"__type":"<kind>"}, compact, members in this order.

#include "sdk/bridge/api/GlobalDefine.h"

#include <cstdint>
#include <string>

namespace Wendal::Cross::Bean {

struct RefObject {
    // The JSON members "__ref" and "__type" (C++ reserves names with "__").
    int64_t Ref = Api::GlobalDefine::REF_DEFAULT;
    std::string Kind;

    // A reference to a program object (kind "engine").
    static RefObject Engine(int64_t fieldRef) { return RefObject{fieldRef, Api::GlobalDefine::TYPE_ENGINE}; }

    std::string ToJson() const;
};

} // namespace Wendal::Cross::Bean
