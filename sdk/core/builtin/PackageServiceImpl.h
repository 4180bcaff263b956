#pragma once
// The in-process IPackageService and IPackageInnerService: package identity
// from the package module's configuration, the log environment, and the
// event payload every SDK telemetry record carries.
//
// The event payload is built anew for each call: the SDK's own entries (made
// once, with the network type read now), the game's payload over them, then
// "log_env"; so a network change shows, CleanEventPayload drops the game's
// earlier entries, and no caller can alter what the service keeps. While a
// pay flow holds a pay payload, that payload is the answer.

#include "sdk/core/builtin/PackageConfig.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayInnerService.h"
#include "sdk/core/services/IPackageInnerService.h"
#include "sdk/core/services/IPackageService.h"

#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

class PackageServiceImpl : public Services::IPackageService,
                           public Svinner::IPackageInnerService,
                           public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle {
public:
    using OptionalText = std::optional<std::string>;
    using Payload = Tools::EventPayload;

    // The player-preferences key of the log environment.
    static constexpr const char* logEnvKey = "LOG_ENV";

    void OnServiceLoad() override {}
    // Finds the gateway and device services in the pool and reads the package
    // module's configuration (an empty object when there is none).
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    OptionalText GetAppKey() override { return packageConfig.AppKey; }
    OptionalText GetGameId() override { return packageConfig.GameId; }
    OptionalText GetRetailId() override { return packageConfig.RetailId; }
    OptionalText GetSdkVersion() override { return packageConfig.SdkVersion; }
    bool IsEventPayloadHeader() override { return packageConfig.IsEventPayloadHeader; }

    // Deliver a CrossVoid the moment they are awaited; the paths are ignored.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> InitializeSDK() override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> InitializeSDKWithMigrate(
        const OptionalText& sandboxPath) override;

    void SetEngineLanguage(const OptionalText& lang) override { mEngineLanguage = lang; }
    OptionalText GetEngineLanguage() override { return mEngineLanguage; }

    // A null or empty environment changes nothing; another is kept and stored.
    void SetLogEnv(const OptionalText& env) override;
    // The one set, else the stored one when not empty, else "PRO" (kept).
    OptionalText GetLogEnv() override;

    void SetEventPayload(const std::optional<Payload>& payload) override { mClientEventPayload = payload; }
    void CleanEventPayload() override { mClientEventPayload = Payload{}; }
    std::optional<Payload> GetEventPayload() override;

    bool ProvideExitUI() override { return false; }
    bool IsDebug() override { return false; }
    OptionalText GetPayload() override { return ""; }
    OptionalText GetPackageConfig() override { return ""; }
    void SetGDPRPermission(bool) override {}

    // System::NotImplementedException.
    std::optional<std::vector<std::string>> GetServiceProviders(const OptionalText& service) override;
    bool IsServiceExists(const OptionalText& serviceName, const OptionalText& extra) override;
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> InitializeSDKWithMigrate2(
        const OptionalText& sandboxPath, const OptionalText& zeraraDeviceId) override;

    PackageConfig packageConfig;
    std::shared_ptr<Services::IDeviceService> deviceService;
    // Weak: the gateway holds this service for its request headers, and the
    // registry's pool owns both.
    std::weak_ptr<Svinner::IGatewayInnerService> gatewayInnerService;

private:
    OptionalText mEngineLanguage = "zh-cn";
    std::optional<Payload> mClientEventPayload;
    std::optional<Payload> mSDKEventPayload;
    OptionalText mLogEnv;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
