#pragma once
// The facades' answers while no platform SDK is present: each operation gives
// the value the facades give on failure. Test fakes derive from it and
// override only what they script.

#include "foundation/seams/sdk/ISdkFacades.h"
#include "sdk/core/ErrorCodes.h"

namespace Foundation::Seams {

class NeutralSdkFacades : public ISdkFacades {
public:
    // Codes reported where a call back must carry an error: "SDK not ready".
    // Never (0, 0), which callers read as success.
    static constexpr int kNotReadyCode = Quillon::BrennSDK::Native::Server::Sverror::main::business::init::sdk_not_ready;
    static constexpr int kNotReadySubCode = 0;
    static constexpr const char* kUnknownDeviceType = "unknow";
    static constexpr int kUnknownFlag = -1;
    // ShowHomePage with no protocol service: accepted, version flag 2.
    static constexpr int kNoProtocolServiceVersionFlag = 2;

    bool Initialized() override { return false; }
    // Never succeeds: calls back (kNotReadyCode, kNotReadySubCode) at once.
    void InitializeSDK(InitCallback callback) override;

    std::optional<std::string> GetDeviceId() override { return std::nullopt; }
    std::optional<std::string> GetDeviceCountryCode() override { return std::nullopt; }
    std::optional<std::string> GetDeviceOS() override { return std::nullopt; }
    std::optional<std::string> GetNetworkCode() override { return std::nullopt; }
    std::optional<std::string> GetOSVersion() override { return std::nullopt; }
    std::string GetDeviceType() override { return kUnknownDeviceType; }
    std::optional<std::string> GetNetworkType() override { return std::nullopt; }
    int64_t GetTotalMemory() override { return 0; }
    void GetCurrentMemory(int& uniqueMemory, int& totalMemory) override;
    void GetSafeRectArea(int& bottom, int& left, int& right, int& top) override { bottom = left = right = top = 0; }
    int IsEmulator() override { return kUnknownFlag; }
    bool IsStorageEnough(int) override { return true; }
    int GetTrackingAuthorizationStatus() override { return kUnknownFlag; }
    // Calls back (kNotReadyCode, kNotReadySubCode, -1) at once.
    void ShowAuthorizeIDFAView(AuthorizeCallback callback) override;
    void Exit() override {}
    void RelaunchApplication() override {}

    void ShowFAQ(const Quillon::BrennSDK::Services::CustomerInfo&) override {}
    // Calls back (0, 0, true, 2) at once.
    void ShowHomePage(HomePageCallback callback) override;
    void InstallApk(const std::string&) override {}
    void ShareAppMessage(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&) override {}

    // No platform SDK: no id and no key (an empty answer, which callers skip).
    std::string GetMarloDeviceId() override { return {}; }
    std::string GetAppKey() override { return {}; }
};

} // namespace Foundation::Seams
