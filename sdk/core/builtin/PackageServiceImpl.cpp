/*
 * Answers questions about the package and assembles the payload for telemetry events.
 * OnServiceStart has to run first: it looks up the device service and fills packageConfig, and
 * GetEventPayload draws on both. Initialization does no work beyond reporting success, and three
 * operations exist only to throw. SetLogEnv and GetLogEnv share an in-memory value backed by
 * BrennCacheTool, and GetEventPayload stamps the result on the payload it assembles.
 */
#include "sdk/core/builtin/PackageServiceImpl.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/engine/Debug.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/BigDataPayHelper.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/tools/BrennCacheTool.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

namespace {

using ::BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools::BrennCacheTool;
using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Boxed::CrossVoid;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using Svmgr::NativeServiceManager;

constexpr const char* DefaultLogEnv = "PRO";

std::shared_ptr<IAwaitable<CrossVoid>> SucceedAtOnce() {
    return Awaitable::Create<CrossVoid>([](std::shared_ptr<IAwaiter<CrossVoid>> awaiter) { awaiter->OnSuccess(CrossVoid{}); },
                                        Awaitable::AwaitableFlags::TryCaught);
}

// Being noreturn, it lets callers with a return type end without a return statement. The exception
// leaves the call itself, so InitializeSDKWithMigrate2 never hands back an awaitable that fails
// later.
[[noreturn]] void NotImplemented(const char* operation) {
    throw System::NotImplementedException(std::string("PackageServiceImpl.") + operation);
}

} // namespace

void PackageServiceImpl::OnServiceStart() {
    gatewayInnerService =
        NativeServiceManager::GetService<Svinner::IGatewayInnerService>(ServiceType::GatewayService, ImplType::Default);
    deviceService = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
    std::optional<nlohmann::ordered_json> config =
        Quillon::Config::ConfigManager::Instance().GetConfig(ServiceType::PackageService, ImplType::Default);
    // GetConfig gives nullopt until ConfigResolver has parsed, and ConfigFormatAdapter does not
    // check that a module's value is an object. Either case becomes {} here, so FromJson is handed
    // an object whatever was configured.
    packageConfig = System::Json::FromJson<PackageConfig>(config && config->is_object() ? *config
                                                                                        : nlohmann::ordered_json::object());
    KilnEngine::Debug::Log("=========  packageConfig =========");
}

std::shared_ptr<IAwaitable<CrossVoid>> PackageServiceImpl::InitializeSDK() { return SucceedAtOnce(); }

std::shared_ptr<IAwaitable<CrossVoid>> PackageServiceImpl::InitializeSDKWithMigrate(const OptionalText&) {
    return SucceedAtOnce();
}

void PackageServiceImpl::SetLogEnv(const OptionalText& env) {
    if (!env || env->empty()) return;
    mLogEnv = env;
    BrennCacheTool::SetString(logEnvKey, *env);
}

PackageServiceImpl::OptionalText PackageServiceImpl::GetLogEnv() {
    if (mLogEnv) return mLogEnv;
    // The stored text is returned without being put in mLogEnv, so it is read again on the next
    // call. The fallback does go into mLogEnv but not into the cache tool, so it hides a text
    // stored there later by other means.
    std::string stored = BrennCacheTool::GetString(logEnvKey);
    if (!stored.empty()) return stored;
    mLogEnv = DefaultLogEnv;
    return mLogEnv;
}

std::optional<PackageServiceImpl::Payload> PackageServiceImpl::GetEventPayload() {
    if (auto pay = Tools::BigDataPayHelper::GetEventPayload()) return *pay;
    if (!deviceService) {
        throw System::NullReferenceException("PackageServiceImpl.GetEventPayload, no device service is registered");
    }
    // Built by the first call that gets this far and then reused, so a device value missing at
    // that moment stays "". Missing package values become JSON null instead.
    if (!mSDKEventPayload) {
        Payload own;
        own["device_id"] = deviceService->GetMarloDeviceId().value_or("");
        own["app_key"] = packageConfig.AppKey ? nlohmann::ordered_json(*packageConfig.AppKey) : nlohmann::ordered_json();
        own["virtual_retail_id"] =
            packageConfig.RetailId ? nlohmann::ordered_json(*packageConfig.RetailId) : nlohmann::ordered_json();
        own["network_operator"] = "";
        own["device_model"] = deviceService->GetDeviceType().value_or("");
        own["device_os"] = deviceService->GetDeviceOs().value_or("");
        own["device_os_version"] = deviceService->GetOsVersion().value_or("");
        own["client_version"] = "";
        own["is_emulator"] = "";
        own["is_root"] = "";
        mSDKEventPayload = std::move(own);
    }
    // Works on a copy, because entries merged into mSDKEventPayload itself would survive
    // CleanEventPayload.
    Payload payload = *mSDKEventPayload;
    // Read per call: the kept entries stay the device's, the network follows it.
    payload["network_type"] = deviceService->GetNetworkType().value_or("");
    // A game entry replaces the SDK entry of the same key: "client_version" set to "1.2" takes the
    // place of "". A game "log_env" does not last, as the assignment after the loop overwrites it.
    if (mClientEventPayload) {
        for (const auto& [key, value] : *mClientEventPayload) payload[key] = value;
    }
    payload["log_env"] = GetLogEnv().value_or("");
    return payload;
}

std::optional<std::vector<std::string>> PackageServiceImpl::GetServiceProviders(const OptionalText&) {
    NotImplemented("GetServiceProviders");
}

bool PackageServiceImpl::IsServiceExists(const OptionalText&, const OptionalText&) { NotImplemented("IsServiceExists"); }

std::shared_ptr<IAwaitable<CrossVoid>> PackageServiceImpl::InitializeSDKWithMigrate2(const OptionalText&,
                                                                                    const OptionalText&) {
    NotImplemented("InitializeSDKWithMigrate2");
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
