#pragma once
// Marlo.SdkPackageService: the platform's package service (IPackageService)
// for the Lua game and the registry's SDK start. Always the default provider.
// Value operations answer their failure value (null, false) after the catch
// log; the three starts answer (code, subCode) through the main-thread queue.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/services/IPackageService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkPackageService : public ISdkService {
public:
    static constexpr const char* kInitializeLog = "SdkPackageService.InitializeSDK> 准备初始化SDK";
    static constexpr const char* kReleaseLogEnv = "PRO";
    static constexpr const char* kDevelopLogEnv = "DEV";

    using CodesCallback = System::Action<int, int>;

    std::optional<std::string> GetAppKey();
    std::optional<std::string> GetGameId();
    std::optional<std::string> GetPayload();
    std::optional<std::string> GetSdkVersion();
    std::optional<std::vector<std::string>> GetServiceProviders(const std::optional<std::string>& service);
    bool IsServiceExists(const std::optional<std::string>& service, const std::optional<std::string>& provider);
    void SetEngineLanguage(const std::optional<std::string>& lang);
    // The payload as it stands now; later edits do not reach the platform.
    void SetEventPayload(const std::shared_ptr<SdkDictionaryData>& payload);
    void SetLogEnv(const std::optional<std::string>& env);
    void SetGDPRPermission(bool accept);
    std::optional<std::string> GetRetailId();
    bool ProvideExitUI();
    bool IsDebug();
    void CleanEventPayload();
    std::optional<std::string> GetPackageConfig();
    // Logs kInitializeLog; on success sets the log environment ("PRO" in
    // release builds, "DEV" otherwise) before answering (0, 0).
    void InitializeSDK(CodesCallback callback);
    void InitializeSDKWithMigrate(const std::optional<std::string>& sandboxPath, CodesCallback callback);
    void InitializeSDKWithMigrate2(const std::optional<std::string>& sandboxPath,
                                   const std::optional<std::string>& deviceId, CodesCallback callback);

protected:
    SdkService<Quillon::BrennSDK::Services::IPackageService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IPackageService> Platform();

    SdkService<Quillon::BrennSDK::Services::IPackageService> m_Service;
};

} // namespace Marlo
