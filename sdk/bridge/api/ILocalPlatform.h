#pragma once
// The program side of the bridge, which the native side calls.

#include "sdk/bridge/api/IPlatform.h"

namespace Wendal::Cross::Api {

class ILocalPlatform : public IPlatform {};

} // namespace Wendal::Cross::Api
