/*
 * Sends each operation as a native call without arguments on this proxy's Ref; the template
 * argument selects the result type.
 */
#include "sdk/bridge/gen/GenClass_IDisposable.h"

#include "sdk/bridge/impl/NativeInvocationHandler.h"
#include "sdk/bridge/types/BridgeTypes.h"
#include "sdk/core/CrossVoid.h"

namespace BrennSDK::Runtime::Adapter::Gen {

void GenClass_IDisposable::Cancel() {
    Wendal::Cross::Impl::NativeInvocationHandler::Invoke<Brenn::Base::Boxed::CrossVoid>(CrossContext(), Ref, "cancel");
}

// Asks the native side on every call; no state is cached here.
bool GenClass_IDisposable::IsCanceled() {
    return Wendal::Cross::Impl::NativeInvocationHandler::Invoke<bool>(CrossContext(), Ref, "isCanceled");
}

} // namespace BrennSDK::Runtime::Adapter::Gen
