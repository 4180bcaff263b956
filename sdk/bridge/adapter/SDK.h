#pragma once
// The program's entry to the platform SDK. The first GetServiceManager
// builds the bridge under one lock (concurrent first calls build one): it
// writes "KILN_ANDROID" to the standard output, makes the Android platform
// with its consume poll, installs the proxy maps and the adapter's
// converters and keeps the native service manager's proxy (reference -1) for
// the process. On the web target (Application::platform() == WebGLPlayer) it
// keeps the in-process ServiceManager instead. A failed build is raised and
// the next call tries again.

#include "sdk/bridge/export/ProxyMap.h"
#include "sdk/core/IServiceManager.h"
#include "sdk/core/ImplType.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Brenn::Adapter {

class SDK {
public:
    using IServiceManager = Quillon::BrennSDK::Services::PresetObject::IServiceManager;

    static std::shared_ptr<IServiceManager> GetServiceManager();

    template <Quillon::BrennSDK::Services::PresetObject::ServiceInterface T>
    static std::shared_ptr<T> GetService() {
        return GetServiceManager()->GetService<T>();
    }
    template <Quillon::BrennSDK::Services::PresetObject::ServiceInterface T>
    static std::shared_ptr<T> GetService(std::string_view extra) {
        return GetServiceManager()->GetService<T>(extra);
    }
    template <Quillon::BrennSDK::Services::PresetObject::ServiceInterface T>
    static std::shared_ptr<T> GetService(Quillon::BrennSDK::Services::Types::ImplType extra) {
        return GetService<T>(Quillon::BrennSDK::Services::Types::ImplTypeName::GetName(extra));
    }

    // Writes "_initServiceManager" and makes the in-process ServiceManager.
    static std::shared_ptr<IServiceManager> _initServiceManager();

    // The service map, then the async base maps.
    static std::vector<Wendal::Cross::Export::ProxyMap> AllProxyMaps();

    // Drops the manager (tests).
    static void ResetForTests();
};

} // namespace Brenn::Adapter
