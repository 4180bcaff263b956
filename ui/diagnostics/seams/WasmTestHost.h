#pragma once
// What WasmTest.Collect needs of the WeChat mini-game facade: read the
// launch information, add a show handler, open a page. The default is
// WXSdk itself (without a host it answers its defaults); tests install a
// recorder. Main thread only.

#include "kiln/base/Delegate.h"

#include <memory>
#include <string>

namespace KilnEngine::Seams {

class IWasmTestHost {
public:
    virtual ~IWasmTestHost() = default;
    // Reads the launch information and drops it.
    virtual void GetLaunchInfo() = 0;
    virtual void AddMiniGameShowHandler(System::Action<> handler) = 0;
    virtual void OpenPage(const std::string& page, System::Action<bool> callback) = 0;
};

class WasmTestHost {
public:
    static IWasmTestHost& Current();
    // Null goes back to the default, WXSdk.
    static void Set(std::shared_ptr<IWasmTestHost> host);
    static void Reset();
};

} // namespace KilnEngine::Seams
