#pragma once
// What a service table factory gives: a new service object and the start-up
// hooks its class offers. Without reflection the hooks are found by name at
// compile time: any class with OnServiceLoad() or OnServiceStart() gets them
// bound, whether through IServiceLifecycle or not (the customer and share
// services have them on their own).

#include "sdk/core/IServiceObject.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

struct ServiceInstance {
    static constexpr std::string_view LoadHookName = "OnServiceLoad";
    static constexpr std::string_view StartHookName = "OnServiceStart";

    std::shared_ptr<Services::IServiceObject> Service; // null: the factory gave nothing
    std::function<void()> OnServiceLoad;                // empty when the class has none
    std::function<void()> OnServiceStart;

    // The hook of that name, or null for another name or a hook the class lacks.
    const std::function<void()>* Hook(std::string_view name) const {
        const std::function<void()>* hook = name == LoadHookName    ? &OnServiceLoad
                                            : name == StartHookName ? &OnServiceStart
                                                                    : nullptr;
        return hook && *hook ? hook : nullptr;
    }
};

// Makes an instance with T's constructor without arguments.
using ServiceFactory = std::function<ServiceInstance()>;

// An instance of an object made elsewhere, with the hooks its class offers.
template <class T>
ServiceInstance InstanceOf(std::shared_ptr<T> service) {
    ServiceInstance instance;
    instance.Service = service;
    // Weak: the registry's pool owns the object; a hook outliving it does nothing.
    std::weak_ptr<T> weak = service;
    if constexpr (requires(T& t) { t.OnServiceLoad(); }) {
        instance.OnServiceLoad = [weak] {
            if (auto live = weak.lock()) live->OnServiceLoad();
        };
    }
    if constexpr (requires(T& t) { t.OnServiceStart(); }) {
        instance.OnServiceStart = [weak] {
            if (auto live = weak.lock()) live->OnServiceStart();
        };
    }
    return instance;
}

template <class T>
ServiceInstance MakeServiceInstance() {
    return InstanceOf(std::make_shared<T>());
}

template <class T>
ServiceFactory FactoryOf() {
    return [] { return MakeServiceInstance<T>(); };
}

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
