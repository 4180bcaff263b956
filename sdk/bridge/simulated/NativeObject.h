#pragma once
// One object the simulated native side hands to the program by reference.

#include "sdk/bridge/simulated/SimulatedNativeSdk.h"

#include <atomic>
#include <memory>
#include <string>

namespace Wendal::Platform::Simulated {

struct SimulatedNativeSdk::NativeObject {
    enum class Kind {
        Service,   // an installed implementation, called by native method names
        Object,    // another interface value, called by its operations' native or own names
        Awaitable, // answers "await"
        Handle,    // answers "cancel" and "isCanceled"
        Callable,  // answers "call"
    };

    Kind ObjectKind = Kind::Object;
    Cross::Api::Type ValueType = nullptr;
    // The implementation, the awaitable, the callable, or a handle's inner disposable.
    Cross::Api::Boxed Value;
    const NativeSkeleton* Skeleton = nullptr;
    std::shared_ptr<std::atomic<bool>> Canceled = std::make_shared<std::atomic<bool>>(false);
};

} // namespace Wendal::Platform::Simulated
