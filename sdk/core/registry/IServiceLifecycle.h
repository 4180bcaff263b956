#pragma once
// Start-up hooks of an in-process service. The registry calls OnServiceLoad
// right after registering an instance and OnServiceStart once every
// configured service is registered; it never calls OnServiceUnload. Classes
// may also offer the two hooks without this interface (ServiceInstance.h
// finds them by name).

#include "sdk/core/IServiceObject.h"

namespace BrennSDK::Runtime::Core::Native::Server::Auxiliary {

class IServiceLifecycle : public virtual Quillon::BrennSDK::Services::IServiceObject {
public:
    virtual void OnServiceLoad() = 0;
    virtual void OnServiceStart() = 0;
    virtual void OnServiceUnload() = 0;
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Auxiliary
