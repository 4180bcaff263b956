/*
 * Hands out one shared service manager, kept in a file-level pointer that a mutex guards. The
 * WebGL player gets an in-process object; elsewhere a facade is created, given the proxy maps and
 * converters, and then asked for the remote manager.
 */
#include "sdk/bridge/adapter/SDK.h"

#include "kiln/engine/Application.h"
#include "sdk/bridge/adapter/AheadSetting.h"
#include "sdk/bridge/platform/AndroidRemotePlatform.h"
#include "sdk/bridge/types/BridgeTypes.h"
#include "sdk/core/registry/ServiceManager.h"

#include <iostream>
#include <mutex>

namespace Brenn::Adapter {

namespace {

std::mutex s_Lock;
std::shared_ptr<SDK::IServiceManager> _base;

std::shared_ptr<SDK::IServiceManager> BuildBridge() {
    std::cout << "KILN_ANDROID" << std::endl;
    std::shared_ptr<Wendal::Cross::Export::ICrossFacade> facade = Wendal::Platform::AndroidRemotePlatform::Create();
    std::vector<Wendal::Cross::Export::ProxyMap> maps = SDK::AllProxyMaps();
    // The maps include the service manager's own proxy class, so they go in before the manager is
    // requested.
    facade->BaseSettings(maps, AheadSetting::FromRemote(), AheadSetting::ToRemote());
    return facade->GetRemotePresetObject<std::shared_ptr<SDK::IServiceManager>>();
}

} // namespace

std::shared_ptr<SDK::IServiceManager> SDK::GetServiceManager() {
    std::lock_guard<std::mutex> guard(s_Lock);
    // _base is assigned only after a build has returned, so an exception leaves it null.
    if (_base) return _base;
    if (KilnEngine::Application::platform() == KilnEngine::RuntimePlatform::WebGLPlayer) {
        _base = _initServiceManager();
    } else {
        _base = BuildBridge();
    }
    return _base;
}

std::shared_ptr<SDK::IServiceManager> SDK::_initServiceManager() {
    std::cout << "_initServiceManager" << std::endl;
    return std::make_shared<Quillon::BrennSDK::Services::PresetObject::ServiceManager>();
}

std::vector<Wendal::Cross::Export::ProxyMap> SDK::AllProxyMaps() {
    // A copy, so appending the base maps leaves the shared service map unchanged.
    std::vector<Wendal::Cross::Export::ProxyMap> maps = AheadSetting::ServiceMap();
    const auto& base = AheadSetting::BaseProxyTypes();
    maps.insert(maps.end(), base.begin(), base.end());
    return maps;
}

void SDK::ResetForTests() {
    // Declared before the guard and so destroyed after it: if this is the last reference, the
    // manager's destructor runs with s_Lock released.
    std::shared_ptr<IServiceManager> dropped;
    std::lock_guard<std::mutex> guard(s_Lock);
    dropped = std::move(_base);
}

} // namespace Brenn::Adapter
