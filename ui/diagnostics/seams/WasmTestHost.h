#pragma once
// What WasmTest.Collect needs of the WeChat mini-game facade (WXSdk, which
// comes with the mini-game hosts): read the launch information, add a show
// handler, open a page. Without a host installed nothing is reached, as the
// facade does on a build without one. Main thread only.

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
    // Null goes back to the default, which reaches nothing.
    static void Set(std::shared_ptr<IWasmTestHost> host);
    static void Reset();
};

} // namespace KilnEngine::Seams
