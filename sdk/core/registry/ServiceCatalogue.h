#pragma once
// Implementation classes of the service table by class name. The service
// table names its classes as text, and most of them live in a later layer,
// so each layer binds its own classes here: the SDK core binds
// DeviceServiceImpl and PackageServiceImpl (BuiltinServices), the
// in-process services the rest. A row whose class is not bound has no
// factory.

#include "sdk/core/registry/ServiceInstance.h"

#include <cstdint>
#include <string_view>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

class ServiceCatalogue {
public:
    // Replaces an earlier binding of the name.
    static void Bind(std::string_view className, ServiceFactory factory);
    // Empty when the class is not bound.
    static ServiceFactory Find(std::string_view className);
    // Grows with every Bind, so the service table sees later bindings.
    static uint64_t Generation();
    // Nothing bound.
    static void ResetForTests();
};

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
