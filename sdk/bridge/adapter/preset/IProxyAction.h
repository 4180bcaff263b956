#pragma once
// A native callable without a result, seen by the program as a callback.

#include "sdk/bridge/types/Boxed.h"

namespace Brenn::Adapter::Preset {

class IProxyAction {
public:
    virtual ~IProxyAction() = default;
    // The program-side callback (a System::Action of the proxy's arguments).
    virtual Wendal::Cross::Api::Boxed GetAction() = 0;
};

} // namespace Brenn::Adapter::Preset
