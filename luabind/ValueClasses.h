#pragma once
// Records that scripts see as values of their registered class: every push
// is a copy (a callback's HttpResult, a device description), so a script
// keeps what it was handed even after the caller's record is gone. Include
// this wherever such a record crosses the bridge (the registrations, the
// delegate types), so every translation unit sees the same stack trait.

#include "client/networking/HttpResult.h"
#include "foundation/device/DevicePerformanceJudge.h"

#include "luart/LuaStack.h"

namespace LuaInterface {

template <>
struct LuaIsValueClass<Networking::HttpResult> : std::true_type {};
template <>
struct LuaIsValueClass<DevicePerformanceJudge::DeviceInfoBuilder> : std::true_type {};

} // namespace LuaInterface
