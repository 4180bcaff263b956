#pragma once
// The native side of the bridge as the program sees it; its local platform
// receives what the native side calls.

#include "sdk/bridge/api/ILocalPlatform.h"
#include "sdk/bridge/api/IPlatform.h"

#include <memory>

namespace Wendal::Cross::Api {

class IRemotePlatform : public IPlatform {
public:
    virtual void SetLocalPlatform(std::shared_ptr<ILocalPlatform> localPlatform) = 0;
};

} // namespace Wendal::Cross::Api
