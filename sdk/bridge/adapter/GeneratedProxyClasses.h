#pragma once
// The proxy classes generated from the contract table, one per service
// interface, each with its GenProxyClass mark and its native service name.

#include "sdk/bridge/types/TypeDescriptor.h"
#include "sdk/core/GenProxyClass.h"

#include <span>
#include <string_view>

namespace Brenn::Adapter {

struct GeneratedProxyClass {
    Base::ExportHelper::GenProxyClass Marker;
    Wendal::Cross::Api::Type ApiType;
    Wendal::Cross::Api::Type ImplType;
    std::string_view NativeAlias; // "AccountService"
};

// In table order (generated).
std::span<const GeneratedProxyClass> GeneratedProxyClasses();

} // namespace Brenn::Adapter
