/*
 * Forwards the facade surface used by the foundation to the real SDK objects, holding no state of
 * its own. Most calls fetch a facade from the MarloSdk singleton, which makes it on first use and
 * returns the same one later, and pass arguments and results straight through. GetMarloDeviceId
 * and GetAppKey go past the facades and ask the platform service directly, turning an absent value
 * into an empty string.
 */
#include "sdk/facades/MarloSdkFacades.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkCustomerService.h"
#include "sdk/facades/SdkDeviceService.h"
#include "sdk/facades/SdkOperations.h"
#include "sdk/facades/SdkProtocolService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/SdkUtilityService.h"
#include "sdk/facades/SdkWechatShareService.h"

#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IPackageService.h"

#include <memory>
#include <utility>

namespace Marlo {

namespace {

// The callers below use the result without a null check, so SdkDeviceService must stay listed in
// FacadeCatalogue; the same holds for the other facades fetched in this class. The registry lookup
// is repeated on each call and nothing is cached here.
std::shared_ptr<SdkDeviceService> Device() { return MarloSdk::Instance()->GetSdkService<SdkDeviceService>(); }

} // namespace

bool MarloSdkFacades::Initialized() { return MarloSdk::Instance()->Initialized(); }
// May be called while a start is running: the registry then queues the callback, and answers it at
// once when the SDK has already started.
void MarloSdkFacades::InitializeSDK(InitCallback callback) { MarloSdk::Instance()->InitializeSDK(std::move(callback)); }

std::optional<std::string> MarloSdkFacades::GetDeviceId() { return Device()->GetDeviceId(); }
std::optional<std::string> MarloSdkFacades::GetDeviceCountryCode() { return Device()->GetDeviceCountryCode(); }
std::optional<std::string> MarloSdkFacades::GetDeviceOS() { return Device()->GetDeviceOS(); }
std::optional<std::string> MarloSdkFacades::GetNetworkCode() { return Device()->GetNetworkCode(); }
std::optional<std::string> MarloSdkFacades::GetOSVersion() { return Device()->GetOSVersion(); }
std::string MarloSdkFacades::GetDeviceType() { return Device()->GetDeviceType(); }
std::optional<std::string> MarloSdkFacades::GetNetworkType() { return Device()->GetNetworkType(); }
int64_t MarloSdkFacades::GetTotalMemory() { return Device()->GetTotalMemory(); }
void MarloSdkFacades::GetCurrentMemory(int& uniqueMemory, int& totalMemory) {
    Device()->GetCurrentMemory(uniqueMemory, totalMemory);
}
void MarloSdkFacades::GetSafeRectArea(int& bottom, int& left, int& right, int& top) {
    Device()->GetSafeRectArea(bottom, left, right, top);
}
int MarloSdkFacades::IsEmulator() { return Device()->IsEmulator(); }
bool MarloSdkFacades::IsStorageEnough(int sizeMiB) { return Device()->IsStorageEnough(sizeMiB); }
int MarloSdkFacades::GetTrackingAuthorizationStatus() { return Device()->GetTrackingAuthorizationStatus(); }
void MarloSdkFacades::ShowAuthorizeIDFAView(AuthorizeCallback callback) {
    Device()->ShowAuthorizeIDFAView(std::move(callback));
}
void MarloSdkFacades::Exit() { Device()->Exit(); }
void MarloSdkFacades::RelaunchApplication() { Device()->RelaunchApplication(); }

void MarloSdkFacades::ShowFAQ(const Quillon::BrennSDK::Services::CustomerInfo& info) {
    // The facade takes a shared pointer, so the caller's info is copied and need not outlive this
    // call.
    MarloSdk::Instance()->GetSdkService<SdkCustomerService>()->ShowFAQ(
        std::make_shared<Quillon::BrennSDK::Services::CustomerInfo>(info));
}

void MarloSdkFacades::ShowHomePage(HomePageCallback callback) {
    MarloSdk::Instance()->GetSdkService<SdkProtocolService>()->ShowHomePage(std::move(callback));
}
void MarloSdkFacades::InstallApk(const std::string& apkFile) {
    MarloSdk::Instance()->GetSdkService<SdkUtilityService>()->InstallApk(apkFile);
}

void MarloSdkFacades::ShareAppMessage(const std::string& title, const std::string& imageUrl,
                                      const std::string& imageUrlId, const std::string& path, const std::string& query) {
    MarloSdk::Instance()->GetSdkService<SdkWechatShareService>()->ShareAppMessage(title, imageUrl, imageUrlId, path, query);
}

std::string MarloSdkFacades::GetMarloDeviceId() {
    // The service lookup can come back with nothing; Require stands between it and the call so
    // that a missing service is thrown to the caller and not dereferenced.
    return Operations::Require(SdkService<Quillon::BrennSDK::Services::IDeviceService>::GetService(""),
                               Quillon::BrennSDK::Services::IDeviceService::InterfaceName)
        ->GetMarloDeviceId()
        .value_or("");
}

std::string MarloSdkFacades::GetAppKey() {
    // Same path as GetMarloDeviceId: a missing service throws, while a service that has no key
    // gives an empty string, so callers can tell the two apart.
    return Operations::Require(SdkService<Quillon::BrennSDK::Services::IPackageService>::GetService(""),
                               Quillon::BrennSDK::Services::IPackageService::InterfaceName)
        ->GetAppKey()
        .value_or("");
}

} // namespace Marlo
