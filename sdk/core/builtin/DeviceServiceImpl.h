#pragma once
// The in-process IDeviceService: a stable device identifier and the device
// facts the engine knows; everything a mini-game host cannot tell answers
// neutrally ("" / false / 0, or nothing happens and a callback is never
// called), and the few operations that have no neutral answer throw
// System::NotImplementedException.

#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IDeviceService.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

class DeviceServiceImpl : public Services::IDeviceService,
                          public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle {
public:
    using OptionalText = std::optional<std::string>;
    template <class... A>
    using Callback = ::System::Action<A...>;

    // The player-preferences key of the device identifier.
    static constexpr const char* DeviceIdKey = "sdk-device-id";

    void OnServiceLoad() override {}
    // Reads "is_chinese_mainland" of the device module's configuration.
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    // The stored identifier when longer than 4 characters, else the engine's
    // device identifier when longer than 4, else a new GUID text; stored
    // under "sdk-device-id" and reused across runs.
    OptionalText GetMarloDeviceId() override;
    OptionalText GetDeviceType() override;
    OptionalText GetDeviceOs() override;
    OptionalText GetOsVersion() override;
    OptionalText GetNetworkType() override;
    // The current culture's name in lower case.
    OptionalText GetDeviceLanguage() override;
    bool IsChineseMainland() override { return isChinese; }

    OptionalText GetDeviceLanguageCode() override { return ""; }
    OptionalText PasteClipboard() override { return ""; }
    OptionalText GetNetworkCode() override { return ""; }
    OptionalText GetDeviceCountryCode() override { return ""; }
    OptionalText GetIpAddress() override { return ""; }
    OptionalText GetPackageResourcePath() override { return ""; }
    OptionalText GetVirtualRetailId() override { return ""; }
    OptionalText GetMacAddress() override { return ""; }
    OptionalText GetClientVersion() override { return ""; }
    OptionalText GetClientVersionCode() override { return ""; }
    OptionalText GetAndroidId() override { return ""; }
    OptionalText GetIMEI() override { return ""; }
    OptionalText GetIMSI() override { return ""; }
    OptionalText GetPackageName() override { return ""; }
    OptionalText GetTimeZone() override { return ""; }
    OptionalText GetIDFA() override { return ""; }
    OptionalText GetIDFV() override { return ""; }

    bool IsStorageEnough(int64_t) override { return false; }
    bool IsNotchScreen() override { return false; }
    int64_t GetCPUMaxFrequency() override { return 0; }
    int64_t GetCPUMinFrequency() override { return 0; }
    bool IsPermissionGranted(const std::optional<std::vector<std::string>>&) override { return false; }
    bool IsGDPRPermissionRequired() override { return false; }
    float GetPower() override { return 0; }
    int64_t GetTotalMemory() override { return 0; }
    bool IsRoot() override { return false; }
    int32_t IsEmulator() override { return 0; }
    int32_t IsAndroidOnPC() override { return 0; }
    bool IsSupportGoogleServices() override { return false; }
    float GetDeviceVolume() override { return 0; }
    bool IsPillScreen() override { return false; }
    int32_t GetTrackingAuthorizationStatus() override { return 0; }

    void HideBar() override {}
    void CopyClipboard(const OptionalText&) override {}
    void SetMemoryWarningMonitor(const Callback<>&) override {}
    void Exit() override {}
    void RequestPermission(const std::optional<std::vector<std::string>>&,
                           const Callback<Brenn::Base::Boxed::CrossBool>&) override {}
    void RelaunchApplication() override {}
    void GetAaid(const Callback<OptionalText>&) override {}
    void GetOaid(const Callback<OptionalText>&) override {}
    void ShowAuthorizeIDFAView(const Callback<int32_t>&) override {}

    std::optional<Services::MarloMemory> GetCurrentMemory() override;
    std::optional<Services::SafeRectArea> GetSafeRectArea() override;
    void SaveImageToPhoto(const OptionalText& path) override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<bool>> IsMuted() override;
    bool GetInstallType() override;
    int64_t GetFreeMemory() override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<int32_t>> CheckIOSPermissionGranted(const OptionalText& type) override;

    bool isChinese = false;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
