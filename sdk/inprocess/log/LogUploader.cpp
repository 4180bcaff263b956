/*
 * Sends one batch of records under a stream tag, together with the app's and device's identity.
 * Upload collects that identity at once and returns an awaitable; the gateway is selected and the
 * request posted only when it is awaited. The caller's awaiter then succeeds or fails according to
 * the HTTP exchange and the status in the answer's body.
 */
#include "sdk/inprocess/log/LogUploader.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/IPackageInnerService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::Awaiter;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Boxed::CrossVoid;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using Svmgr::NativeServiceManager;

void LogUploader::LookUpServices() {
    // A service that was found is kept, while a missing one is looked up again on the next upload,
    // so services registered later are still picked up.
    if (!_deviceService)
        _deviceService = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
    if (!_packageService)
        _packageService = NativeServiceManager::GetService<Services::IPackageService>(ServiceType::PackageService, ImplType::Default);
}

std::shared_ptr<IAwaitable<CrossVoid>> LogUploader::Upload(const std::string& msgTag, std::vector<nlohmann::ordered_json> data) {
    LookUpServices();
    // This exception leaves Upload directly and does not arrive through the awaitable, so callers
    // must guard the call itself too.
    if (!_deviceService || !_packageService)
        throw System::InvalidOperationException("LogUploader.Upload: the device and package services are not there");
    LogReqInfo info;
    info.msg_tag = msgTag;
    info.client_info.app_key = _packageService->GetAppKey();
    info.client_info.sdk_version = _packageService->GetSdkVersion();
    // The log environment is available only through the internal interface; without it the field
    // stays unset and the upload goes on.
    if (auto inner = std::dynamic_pointer_cast<Svinner::IPackageInnerService>(_packageService))
        info.client_info.log_env = inner->GetLogEnv();
    info.client_info.device_id = _deviceService->GetMarloDeviceId();
    info.data_array = std::move(data);
    // The lambda captures the device service and not this, so the awaitable does not depend on the
    // uploader staying alive.
    auto device = _deviceService;
    return Awaitable::Create<CrossVoid>(
        [device, info = std::move(info)](std::shared_ptr<IAwaiter<CrossVoid>> awaiter) {
            // Selecting here gives each await a fresh choice that reflects earlier outcomes and
            // the region at that moment. Select throws when the region has no address.
            Gateway::Choice choice = Gateway::Select(device->IsChineseMainland());
            BigData::SendAsync(choice, info,
                               Awaiter::Create<LogRespBean>(
                                   [awaiter](const LogRespBean& respond) {
                                       // By now BigData has reported the address as good, on the
                                       // strength of the Gw-Code header. A status other than 1
                                       // fails this upload without costing the address any credit.
                                       if (respond.status == 1) return awaiter->OnSuccess(CrossVoid{});
                                       awaiter->OnError(std::make_exception_ptr(System::InvalidOperationException(
                                           "Unexpected response: " + System::Json::Serialize(respond))));
                                   },
                                   [awaiter](std::exception_ptr error) { awaiter->OnError(error); },
                                   Awaiter::AwaiterFlags::OneChance));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
