/*
 * Forwards work on single ads to the IAdManagerService that the provider argument picks. Each
 * public method builds a label from its arguments, then hands Operations or AsyncCall a lambda
 * that resolves the service and makes the platform call, so a failed lookup arises in the same
 * place as a failed call. Create, Destroy and GetStatus finish before they return, while Load and
 * Show answer through a callback.
 */
#include "sdk/facades/SdkAdManagerService.h"

#include "sdk/facades/SdkOperations.h"

#include "sdk/core/CrossVoid.h"

#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::AdLoadResult;
using Quillon::BrennSDK::Services::IAdManagerService;
using Text = SdkAdManagerService::Text;

// Null texts are printed as empty, so null and "" look alike here. Create with no provider and
// placement "p1" gives "SdkAdManagerService.Create, provider:, placementId:p1".
std::string Label(const char* operation, const Text& provider, const char* what, const Text& value) {
    return std::string("SdkAdManagerService.") + operation + ", provider:" + provider.value_or("") + ", " + what +
           ":" + value.value_or("");
}

} // namespace

// The callers dereference the result without a test, so they rely on Require not to return null.
std::shared_ptr<IAdManagerService> SdkAdManagerService::Platform(const Text& provider) {
    return Operations::Require(m_Service[provider], IAdManagerService::InterfaceName);
}

Text SdkAdManagerService::Create(const Text& provider, const Text& placementId) {
    return Operations::Sync(Label("Create", provider, "placementId", placementId), Text(),
                            [&] { return Platform(provider)->Create(placementId); });
}

void SdkAdManagerService::Destroy(const Text& provider, const Text& reference) {
    Operations::SyncVoid(Label("Destroy", provider, "reference", reference),
                         [&] { Platform(provider)->Destroy(reference); });
}

bool SdkAdManagerService::GetStatus(const Text& provider, const Text& reference) {
    return Operations::Sync(Label("GetStatus", provider, "reference", reference), false,
                            [&] { return Platform(provider)->GetStatus(reference); });
}

void SdkAdManagerService::Load(const Text& provider, const Text& reference, int timeout, LoadCallback callback) {
    using Values = std::tuple<bool, int, Text>;
    // CodesAt::First matches LoadCallback, where code and subCode precede the three values. The
    // lambda given to Run captures the parameters by reference, so it may be used only until Load
    // returns.
    AsyncCall<CodesAt::First, std::optional<AdLoadResult>, LoadCallback, Values>{
        .Label = Label("Load", provider, "reference", reference) + ", timeout:" + std::to_string(timeout),
        .Done = std::move(callback),
        .Neutral = Values(false, 0, std::nullopt),
        .Convert = [](const std::optional<AdLoadResult>& result) -> std::optional<Values> {
            // An absent result has no fields to read. A result with Flag true, Code 0 and Msg "ok"
            // becomes (true, 0, "ok").
            if (!result) return std::nullopt;
            return Values(result->Flag, result->Code, result->Msg);
        }}
        .Run([&] { return Platform(provider)->Load(reference, timeout); });
}

void SdkAdManagerService::Show(const Text& provider, const Text& reference, CodesCallback callback) {
    // The empty tuple means that only the two codes reach the callback, so neither Neutral nor
    // Convert is set.
    AsyncCall<CodesAt::First, CrossVoid, CodesCallback, std::tuple<>>{
        .Label = Label("Show", provider, "reference", reference), .Done = std::move(callback)}
        .Run([&] { return Platform(provider)->Show(reference); });
}

} // namespace Marlo
