#pragma once
// A native subscription handle seen as the SDK's IDisposable: "cancel" and
// "isCanceled" (an absent answer reads as false).

#include "sdk/bridge/impl/BaseNativeProxy.h"
#include "sdk/core/IDisposable.h"

namespace BrennSDK::Runtime::Adapter::Gen {

class GenClass_IDisposable : public Wendal::Cross::Impl::BaseNativeProxy, public Brenn::Base::Api::IDisposable {
public:
    void Cancel() override;
    bool IsCanceled() override;
};

} // namespace BrennSDK::Runtime::Adapter::Gen
