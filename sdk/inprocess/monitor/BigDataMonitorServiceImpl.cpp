/*
 * Turns a tag and optional details into one record and passes it to the log service this object
 * owns. DoMonitor starts the service on demand, then Wrap fills the common fields from the device
 * and package services before the record is handed on. Wrap changes no state and can run before
 * the start, in which case the fields of those two services are null.
 */
#include "sdk/inprocess/monitor/BigDataMonitorServiceImpl.h"

#include "kiln/base/Json.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/tools/TimeTool.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor {

using Services::Types::ImplType;
using Services::Types::ServiceType;
using Svmgr::NativeServiceManager;
using Json = nlohmann::ordered_json;

void BigDataMonitorServiceImpl::OnServiceStart() {
    logService = std::make_unique<Log::DefaultLogService>();
    packageService = NativeServiceManager::GetService<Services::IPackageService>(ServiceType::PackageService, ImplType::Default);
    deviceService = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
}

Tools::EventPayload BigDataMonitorServiceImpl::Wrap(const std::optional<std::string>& msgTag,
                                                    const std::optional<Tools::EventPayload>& extra) const {
    // An absent tag never equals "client_open", so it takes the nested form and is written as a
    // null msg_tag.
    const bool clientOpen = msgTag == std::optional<std::string>(kClientOpenTag);
    auto text = [](const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); };
    Tools::EventPayload record;
    record["client_time"] = Tools::TimeTool::GetTimeInMillis();
    record["device_id"] = deviceService ? text(deviceService->GetMarloDeviceId()) : Json(nullptr);
    record["msg_tag"] = text(msgTag);
    record["app_key"] = packageService ? text(packageService->GetAppKey()) : Json(nullptr);
    // Stays null when there are no details, so "data" is present in either form. Details that
    // exist but are empty give {} instead, and a client_open record keeps null here.
    Json data = nullptr;
    if (!clientOpen && extra) {
        data = Json::object();
        for (const auto& [name, value] : *extra) data[name] = value;
    }
    record["data"] = data;
    // Runs after the common fields are set, so a detail of the same name wins: a client_open
    // detail called "app_key" replaces the one from the package service.
    if (clientOpen && extra) {
        for (const auto& [name, value] : *extra) record[name] = value;
    }
    return record;
}

void BigDataMonitorServiceImpl::DoMonitor(const std::optional<std::string>& msgTag,
                                          const std::optional<Tools::EventPayload>& extra) {
    // Covers a call that comes before the registry's OnServiceStart; it also fetches the services
    // Wrap reads, so it must stay ahead of the Wrap call.
    if (!logService) OnServiceStart();
    logService->DoMonitor(Wrap(msgTag, extra));
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor
