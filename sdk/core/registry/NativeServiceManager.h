#pragma once
// The pool of registered in-process services, by service kind and
// implementation kind. The registry fills it at start-up; the services reach
// one another through it afterwards. Instances live for the process (tests:
// ResetForTests).

#include "sdk/core/IServiceManager.h"
#include "sdk/core/IServiceObject.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"

#include <map>
#include <memory>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

class NativeServiceManager {
public:
    using Pool = std::map<Services::Types::ServiceType, std::map<Services::Types::ImplType, std::shared_ptr<Services::IServiceObject>>>;

    // Null when nothing is registered under the pair; the instance when it
    // serves T; System::InvalidOperationException (an invalid cast) when not.
    template <Services::PresetObject::ServiceInterface T>
    static std::shared_ptr<T> GetService(Services::Types::ServiceType serviceType, Services::Types::ImplType instanceType) {
        return GetService(Services::PresetObject::ServiceQuery::Of<T>(), serviceType, instanceType).template As<T>();
    }
    static Services::PresetObject::ServiceHandle GetService(const Services::PresetObject::ServiceQuery& query,
                                                            Services::Types::ServiceType serviceType,
                                                            Services::Types::ImplType instanceType);

    // Ignores null; replaces an earlier instance under the same pair.
    static void RegisterService(Services::Types::ServiceType serviceType, Services::Types::ImplType instanceType,
                                std::shared_ptr<Services::IServiceObject> instance);

    static const Pool& mServiceCachePool();
    static void ResetForTests();
};

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
