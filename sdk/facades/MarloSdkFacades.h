#pragma once
// The facade surface the foundation, the launcher and telemetry use
// (Foundation::Seams::ISdkFacades), served by the real facades: the registry,
// the device, protocol and utility facades. Whoever installs a service
// manager source installs this too (SdkFacades::Set).

#include "foundation/seams/sdk/NeutralSdkFacades.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Marlo {

class MarloSdkFacades : public Foundation::Seams::NeutralSdkFacades {
public:
    bool Initialized() override;
    void InitializeSDK(InitCallback callback) override;

    std::optional<std::string> GetDeviceId() override;
    std::optional<std::string> GetDeviceCountryCode() override;
    std::optional<std::string> GetDeviceOS() override;
    std::optional<std::string> GetNetworkCode() override;
    std::optional<std::string> GetOSVersion() override;
    std::string GetDeviceType() override;
    std::optional<std::string> GetNetworkType() override;
    int64_t GetTotalMemory() override;
    void GetCurrentMemory(int& uniqueMemory, int& totalMemory) override;
    void GetSafeRectArea(int& bottom, int& left, int& right, int& top) override;
    int IsEmulator() override;
    bool IsStorageEnough(int sizeMiB) override;
    int GetTrackingAuthorizationStatus() override;
    void ShowAuthorizeIDFAView(AuthorizeCallback callback) override;
    void Exit() override;
    void RelaunchApplication() override;

    void ShowFAQ(const Quillon::BrennSDK::Services::CustomerInfo& info) override;
    void ShowHomePage(HomePageCallback callback) override;
    void InstallApk(const std::string& apkFile) override;
    void ShareAppMessage(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                         const std::string& path, const std::string& query) override;

    // Straight from the platform services; SDK errors and a missing service
    // are thrown to the caller.
    std::string GetMarloDeviceId() override;
    std::string GetAppKey() override;
};

} // namespace Marlo
