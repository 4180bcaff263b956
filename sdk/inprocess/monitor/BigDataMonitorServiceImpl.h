#pragma once
// BigDataMonitorServiceImpl: the in-process big-data monitor service. It
// wraps each record as CustomData (client time, device id, tag, app key and
// the details under "data"; a "client_open" record is flat instead, its
// details at the top level) and hands it to a log service of its own, made
// in OnServiceStart. Main thread only.

#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IBigDataMonitorService.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IPackageService.h"
#include "sdk/inprocess/log/DefaultLogService.h"

#include <memory>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor {

class BigDataMonitorServiceImpl : public Services::IBigDataMonitorService,
                                  public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle {
public:
    static constexpr const char* ClassName = "BigDataMonitorServiceImpl";
    static constexpr const char* kClientOpenTag = "client_open";

    void DoMonitor(const std::optional<std::string>& msgTag, const std::optional<Tools::EventPayload>& extra) override;
    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    // The record DoMonitor hands on.
    Tools::EventPayload Wrap(const std::optional<std::string>& msgTag, const std::optional<Tools::EventPayload>& extra) const;
    Log::DefaultLogService* logServiceForTests() const { return logService.get(); }

private:
    std::unique_ptr<Log::DefaultLogService> logService;
    std::shared_ptr<Services::IPackageService> packageService;
    std::shared_ptr<Services::IDeviceService> deviceService;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor
