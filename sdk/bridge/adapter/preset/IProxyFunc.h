#pragma once
// A native callable with a result, seen by the program as a callable.

#include "sdk/bridge/types/Boxed.h"

namespace Brenn::Adapter::Preset {

class IProxyFunc {
public:
    virtual ~IProxyFunc() = default;
    // The program-side callable (a System::Func of the proxy's arguments and result).
    virtual Wendal::Cross::Api::Boxed GetFunc() = 0;
};

} // namespace Brenn::Adapter::Preset
