#pragma once
// The facade registry as callers see it: the two start flags and the facade
// of a type, made on first request and the same object afterwards.

#include "sdk/facades/ISdkService.h"

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace Marlo {

class IMarloSdk {
public:
    virtual ~IMarloSdk() = default;

    virtual bool Initialized() const = 0;
    virtual void set_Initialized(bool value) = 0;
    virtual bool Initializing() const = 0;
    virtual void set_Initializing(bool value) = 0;
    // Null for a type no facade factory is known for.
    virtual std::shared_ptr<ISdkService> GetSdkService(std::type_index type) = 0;

    template <class T>
    std::shared_ptr<T> GetSdkService() {
        return std::dynamic_pointer_cast<T>(GetSdkService(std::type_index(typeid(T))));
    }
};

} // namespace Marlo
