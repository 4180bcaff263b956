#pragma once
// The native side's skeleton of one service, generated from the contract
// table: the service's native name, its interface and each native method
// name with the operation it calls (two names may reach one operation).

#include "sdk/bridge/types/TypeDescriptor.h"

#include <span>
#include <string_view>
#include <typeindex>

namespace Wendal::Platform::Simulated {

struct SkeletonMethod {
    std::string_view NativeName;
    std::string_view Operation;
};

struct NativeSkeleton {
    std::string_view ServiceName; // "AccountService"
    Cross::Api::Type Interface;
    std::type_index InterfaceType;
    std::span<const SkeletonMethod> Methods;
};

// Every service of the table, in table order (generated).
std::span<const NativeSkeleton> NativeSkeletons();

} // namespace Wendal::Platform::Simulated
