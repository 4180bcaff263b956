#pragma once
// The process-wide source of the service manager. Each target installs its
// own: the native bridge's service manager proxy on Android, the in-process
// ServiceManager on the mini-game targets, a fake in tests. The facades reach
// the platform only through Get(), so they link neither the bridge nor the
// in-process services. With nothing installed, Get() hands out a manager
// whose every lookup gives null.
//
// Any thread may call; installing is meant for start-up (and tests).

#include "sdk/core/IServiceManager.h"

#include <functional>
#include <memory>

namespace Quillon::BrennSDK::Services::PresetObject {

class ServiceManagerSource {
public:
    // Asked on every Get, so it may build its manager on first use and keep it.
    using Provider = std::function<std::shared_ptr<IServiceManager>()>;

    static void Set(std::shared_ptr<IServiceManager> manager);
    static void Set(Provider provider);
    // Back to nothing installed.
    static void Reset();

    // Never null: the installed manager, or the empty one when nothing is
    // installed, the provider gives null or throws (a provider's exception is
    // logged and then read as no manager).
    static std::shared_ptr<IServiceManager> Get();
    static bool IsInstalled();
};

} // namespace Quillon::BrennSDK::Services::PresetObject
