#pragma once
// The in-process IServiceManager of the mini-game targets. Constructing it
// builds the registry: it reads the "config" asset, creates, loads and
// starts every configured service from the service table (ServiceExplorer),
// then awaits the gateway's Initialize. The outcome is only logged
// ("---------初始化成功----------" or "---------初始化失败----------" and the
// failure's message); the manager is usable either way, and a service that
// was not registered is looked up as null.
//
// The SDK core binds its own classes (DeviceServiceImpl, PackageServiceImpl)
// before building; the in-process services bind theirs in ServiceCatalogue.

#include "sdk/core/IServiceManager.h"

namespace Quillon::BrennSDK::Services::PresetObject {

class ServiceManager : public IServiceManager {
public:
    ServiceManager();

    // The kind is the ServiceType whose name with "I" before it equals the
    // interface's name, the implementation the ImplType named `extra`, both
    // ignoring case; either missing: System::NotImplementedException without
    // a message. Then the pool's instance (or null).
    ServiceHandle GetServiceByImplType(const ServiceQuery& query, Types::ImplType extra) override;
    ServiceHandle GetServiceByName(const ServiceQuery& query, std::string_view extra) override;
    // As by name with "default".
    ServiceHandle GetDefaultService(const ServiceQuery& query) override;

    // Every static holder of the registry, configuration and catalogue back
    // to its first state.
    static void ResetForTests();
};

} // namespace Quillon::BrennSDK::Services::PresetObject
