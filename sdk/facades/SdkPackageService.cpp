/*
 * Forwards calls to the platform's IPackageService and turns what they throw into logged failures.
 * The value and setter methods look the service up through Platform() inside the body given to
 * Operations::Sync or SyncVoid, so a missing service is handled like an error raised by the
 * platform. The starts give AsyncCall a function that obtains the platform's awaitable, and the
 * outcome returns to the script's callback as two codes. InitializeSDK alone adds work to a
 * success: it sets the log environment on the service it started before the callback is answered.
 */
#include "sdk/facades/SdkPackageService.h"

#include "sdk/facades/SdkOperations.h"

#include "foundation/config/AppConst.h"
#include "sdk/core/CrossVoid.h"

#include "kiln/engine/Debug.h"

#include <tuple>

namespace Marlo {

namespace {

using Quillon::BrennSDK::Services::IPackageService;
using Brenn::Base::Boxed::CrossVoid;
using VoidCall = AsyncCall<CodesAt::First, CrossVoid, SdkPackageService::CodesCallback, std::tuple<>>;

constexpr const char* kLabel = "SdkPackageService.";

std::string Label(const char* operation) { return std::string(kLabel) + operation; }

// Works on the service it is given rather than looking one up again. A null service makes Require
// throw inside SyncVoid, so it ends as a log line under the SetLogEnv label and the start's (0, 0)
// answer still follows.
void SetLogEnvOn(const std::shared_ptr<IPackageService>& service, const char* env) {
    Operations::SyncVoid(Label("SetLogEnv"), [&] { Operations::Require(service, "IPackageService")->SetLogEnv(std::string(env)); });
}

} // namespace

// Throws instead of returning null, so call it inside an operation body or a start function, where
// the exception is caught and labelled.
std::shared_ptr<IPackageService> SdkPackageService::Platform() {
    return Operations::Require(m_Service.Service(), IPackageService::InterfaceName);
}

std::optional<std::string> SdkPackageService::GetAppKey() {
    return Operations::Sync(Label("GetAppKey"), std::optional<std::string>(), [&] { return Platform()->GetAppKey(); });
}

std::optional<std::string> SdkPackageService::GetGameId() {
    return Operations::Sync(Label("GetGameId"), std::optional<std::string>(), [&] { return Platform()->GetGameId(); });
}

std::optional<std::string> SdkPackageService::GetPayload() {
    return Operations::Sync(Label("GetPayload"), std::optional<std::string>(), [&] { return Platform()->GetPayload(); });
}

std::optional<std::string> SdkPackageService::GetSdkVersion() {
    return Operations::Sync(Label("GetSdkVersion"), std::optional<std::string>(),
                            [&] { return Platform()->GetSdkVersion(); });
}

std::optional<std::vector<std::string>> SdkPackageService::GetServiceProviders(const std::optional<std::string>& service) {
    // The label is built before the call, with null shown as empty text; the platform still
    // receives the null itself.
    return Operations::Sync(Label("GetServiceProviders, service:") + service.value_or(""),
                            std::optional<std::vector<std::string>>(),
                            [&] { return Platform()->GetServiceProviders(service); });
}

bool SdkPackageService::IsServiceExists(const std::optional<std::string>& service,
                                        const std::optional<std::string>& provider) {
    // A failed call also gives false, so the result alone does not tell an absent service from an
    // error; the log does.
    return Operations::Sync(Label("IsServiceExists, service:") + service.value_or("") + ", provider:" +
                                provider.value_or(""),
                            false, [&] { return Platform()->IsServiceExists(service, provider); });
}

void SdkPackageService::SetEngineLanguage(const std::optional<std::string>& lang) {
    Operations::SyncVoid(Label("SetEngineLanguage, lang:") + lang.value_or(""),
                         [&] { Platform()->SetEngineLanguage(lang); });
}

void SdkPackageService::SetEventPayload(const std::shared_ptr<SdkDictionaryData>& payload) {
    Operations::SyncVoid(Label("SetEventPayload"), [&] {
        // Thrown inside the body, so a null payload becomes a log line and the platform's current
        // payload is left alone.
        if (!payload) throw System::NullReferenceException("SdkPackageService.SetEventPayload, payload is null");
        Platform()->SetEventPayload(payload->GetRawData());
    });
}

void SdkPackageService::SetLogEnv(const std::optional<std::string>& env) {
    Operations::SyncVoid(Label("SetLogEnv"), [&] { Platform()->SetLogEnv(env); });
}

void SdkPackageService::SetGDPRPermission(bool accept) {
    Operations::SyncVoid(Label("SetGDPRPermission"), [&] { Platform()->SetGDPRPermission(accept); });
}

std::optional<std::string> SdkPackageService::GetRetailId() {
    return Operations::Sync(Label("GetRetailId"), std::optional<std::string>(), [&] { return Platform()->GetRetailId(); });
}

bool SdkPackageService::ProvideExitUI() {
    return Operations::Sync(Label("ProvideExitUI"), false, [&] { return Platform()->ProvideExitUI(); });
}

bool SdkPackageService::IsDebug() {
    return Operations::Sync(Label("IsDebug"), false, [&] { return Platform()->IsDebug(); });
}

void SdkPackageService::CleanEventPayload() {
    Operations::SyncVoid(Label("CleanEventPayload"), [&] { Platform()->CleanEventPayload(); });
}

std::optional<std::string> SdkPackageService::GetPackageConfig() {
    return Operations::Sync(Label("GetPackageConfig"), std::optional<std::string>(),
                            [&] { return Platform()->GetPackageConfig(); });
}

void SdkPackageService::InitializeSDK(CodesCallback callback) {
    KilnEngine::Debug::Log(kInitializeLog);
    // The log environment is set in the posted action, on the main thread:
    // in process it writes the preferences, which only the main thread may.
    // The call reaches the service weakly: the service keeps the call's
    // awaiter while it runs, and a service gone by then sets nothing.
    auto service = std::make_shared<std::weak_ptr<IPackageService>>();
    // Positional fields: label, callback, empty neutral tuple, no Convert (a success then carries
    // no values), and the work to run before the answer.
    VoidCall call{Label("InitializeSDK"), std::move(callback), {}, nullptr,
                  [service](const CrossVoid&) {
                      SetLogEnvOn(service->lock(), AppConst::IsReleaseBuild ? kReleaseLogEnv : kDevelopLogEnv);
                  }};
    // Run copies the call before it invokes this function, so the weak pointer sits in a shared
    // cell: filling it here is seen by the copy's BeforeAnswer too. Captured by value, it would
    // stay empty there.
    call.Run([this, service] {
        std::shared_ptr<IPackageService> platform = Platform();
        *service = platform;
        // The cell is filled before this call, so the posted action finds the service however soon
        // the platform answers.
        return platform->InitializeSDK();
    });
}

void SdkPackageService::InitializeSDKWithMigrate(const std::optional<std::string>& sandboxPath,
                                                 CodesCallback callback) {
    // The temporary call may end with this statement, because Run works on its own shared copy.
    // The reference captures hold as well, since Run invokes the start function before it returns.
    VoidCall{Label("InitializeSDKWithMigrate"), std::move(callback), {}, nullptr, nullptr}.Run(
        [&] { return Platform()->InitializeSDKWithMigrate(sandboxPath); });
}

void SdkPackageService::InitializeSDKWithMigrate2(const std::optional<std::string>& sandboxPath,
                                                  const std::optional<std::string>& deviceId, CodesCallback callback) {
    VoidCall{Label("InitializeSDKWithMigrate2"), std::move(callback), {}, nullptr, nullptr}.Run(
        [&] { return Platform()->InitializeSDKWithMigrate2(sandboxPath, deviceId); });
}

} // namespace Marlo
