#pragma once
// What the foundation, the launcher and telemetry use of the script-facing SDK
// facades, as one replaceable surface. Callers go through SdkFacades::Current()
// and never learn whether a platform SDK is present, so SDK mode is switched on
// by installing the real facades, not by touching callers.
//
// Contract of every facade operation: it catches its own failures and answers
// the neutral value noted below; it never throws to the caller. The two
// platform-service calls at the end are the exception: they raise SDK errors
// (the Brenn::Base::NativeEx family) and their callers catch them.

#include "kiln/base/Delegate.h"
#include "sdk/core/records/CustomerInfo.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Foundation::Seams {

class ISdkFacades {
public:
    // (code, subCode); code 0 means success.
    using InitCallback = System::Action<int, int>;
    // (code, subCode, status).
    using AuthorizeCallback = System::Action<int, int, int>;
    // (code, subCode, isAccepted, versionFlag).
    using HomePageCallback = System::Action<int, int, bool, int>;

    virtual ~ISdkFacades() = default;

    // --- MarloSdk registry ---
    // True after a successful initialisation.
    virtual bool Initialized() = 0;
    // Already running: no call back. Already initialised: (0, 0) at once.
    // Otherwise (code, subCode) when the platform's initialisation ends.
    virtual void InitializeSDK(InitCallback callback) = 0;

    // --- SdkDeviceService --- (failure answer in brackets)
    virtual std::optional<std::string> GetDeviceId() = 0;          // [null]
    virtual std::optional<std::string> GetDeviceCountryCode() = 0; // [null]
    virtual std::optional<std::string> GetDeviceOS() = 0;          // lower-cased [null]
    virtual std::optional<std::string> GetNetworkCode() = 0;       // [null]
    virtual std::optional<std::string> GetOSVersion() = 0;         // [null]
    virtual std::string GetDeviceType() = 0;                       // ["unknow", also when the service gives nothing]
    // "NETWORK_NO", "NETWORK_4G", "NETWORK_WIFI", "NETWORK_UNKNOWN" [null]
    virtual std::optional<std::string> GetNetworkType() = 0;
    virtual int64_t GetTotalMemory() = 0; // MB [0]
    // Both set to 0 first, then the record's floats truncated toward zero [0, 0].
    virtual void GetCurrentMemory(int& uniqueMemory, int& totalMemory) = 0;
    // Insets of the safe rectangle in pixels; all four set to 0 first [0, 0, 0, 0].
    virtual void GetSafeRectArea(int& bottom, int& left, int& right, int& top) = 0;
    virtual int IsEmulator() = 0;                // [-1]
    virtual bool IsStorageEnough(int sizeMiB) = 0; // [true: never block on an unknown answer]
    virtual int GetTrackingAuthorizationStatus() = 0; // 0 = not yet determined [-1]
    // (code, subCode, status) on the main thread [at once: the error's codes, -1].
    virtual void ShowAuthorizeIDFAView(AuthorizeCallback callback) = 0;
    virtual void Exit() = 0;                // failures swallowed
    virtual void RelaunchApplication() = 0; // failures swallowed

    // --- SdkCustomerService ---
    virtual void ShowFAQ(const Quillon::BrennSDK::Services::CustomerInfo& info) = 0;

    // --- SdkProtocolService ---
    // On the main thread; no such service: (0, 0, true, 2) at once; error: (code, subCode, false, 0).
    virtual void ShowHomePage(HomePageCallback callback) = 0;

    // --- SdkUtilityService ---
    virtual void InstallApk(const std::string& apkFile) = 0; // failures swallowed

    // --- SdkWechatShareService --- (no effect on this build)
    virtual void ShareAppMessage(const std::string& title, const std::string& imageUrl,
                                 const std::string& imageUrlId, const std::string& path,
                                 const std::string& query) = 0;

    // --- Platform services (IDeviceService / IPackageService): these throw SDK errors ---
    virtual std::string GetMarloDeviceId() = 0;
    virtual std::string GetAppKey() = 0;
};

} // namespace Foundation::Seams
