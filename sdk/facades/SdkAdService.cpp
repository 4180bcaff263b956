/*
 * Drives the platform's ad service and carries its reports back to the script. Operations resolve
 * the provider through GetProvider inside the lambda they hand to Operations or to ShowCall.
 * Status and consent reports pass through MainThreadRelay before they touch a script listener or
 * the ad count. That count stays 0 until Initialize has registered the facade's handler and a
 * report has arrived. ShowAd is limited by the reshow window; ShowGroup neither checks nor sets
 * it.
 */
#include "sdk/facades/SdkAdService.h"

#include "sdk/facades/MainThreadRelay.h"
#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkFirebaseService.h"
#include "sdk/facades/SdkOperations.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"

#include <map>
#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Quillon::BrennSDK::Services::AdConfig;
using Quillon::BrennSDK::Services::IAdService;
using Text = SdkAdService::Text;
using Status = std::optional<std::map<std::string, int32_t>>;
using ShowCall = AsyncCall<CodesAt::First, Text, SdkAdService::ShowCallback, std::tuple<Text>>;

// A missing status becomes JSON null and an empty map an empty object. The explicit object() keeps
// them apart, since a default-constructed json value is null too.
nlohmann::ordered_json StatusTable(const Status& status) {
    if (!status) return nullptr;
    nlohmann::ordered_json table = nlohmann::ordered_json::object();
    for (const auto& [name, count] : *status) table[name] = count;
    return table;
}

// The script's status listener, on the main thread.
System::Action<Status> Relayed(const SdkAdService::StatusListener& listener) {
    // The table is built before the relay takes over, so nothing passed on refers to the
    // platform's map.
    return System::Action<Status>(
        [listener](const Status& status) { MainThreadRelay::Call(listener, StatusTable(status)); });
}

// Returns a tuple even around a null text, so a show that ends without a text still has a value to
// deliver.
std::optional<std::tuple<Text>> ShowResult(const Text& result) { return std::tuple<Text>(result); }

} // namespace

std::shared_ptr<IAdService> SdkAdService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IAdService::InterfaceName);
}

void SdkAdService::Initialize() {
    Operations::SyncVoid("SdkAdService.Initialize:", [&] {
        std::shared_ptr<IAdService> service = GetProvider();
        service->Initialize();
        // The service is initialised on every call, but the handler is registered only while no
        // cancel action is held. Without this test a second Initialize would add another handler
        // and overwrite the first one's cancel action.
        if (!m_CancelOwnListener.IsNull()) return;
        // The preloaded count: the sum of the last report, written on the main thread.
        m_CancelOwnListener = service->RegisterStatusListener(
            System::Action<Status>([count = m_CurrentAdCount](const Status& status) {
                // The status is copied into the task because the reference may be dead by the time
                // the main thread runs it.
                MainThreadRelay::Run([count, status] {
                    // The sum is built in a local and stored once, so cacheAdCount cannot read a
                    // partial total. Counts of 2 and 3 store 5; a missing status stores 0.
                    int total = 0;
                    if (status) {
                        for (const auto& entry : *status) total += entry.second;
                    }
                    count->store(total);
                });
            }));
    });
}

void SdkAdService::RegisterStatusListener(StatusListener listener) {
    // The field is assigned only after the platform call has returned, so a call that throws
    // leaves it null and a later one can still register.
    if (!m_CancelListener.IsNull()) return;
    Operations::SyncVoid("SdkAdService.RegisterStatusListener:",
                         [&] { m_CancelListener = GetProvider()->RegisterStatusListener(Relayed(listener)); });
}

void SdkAdService::StartPreload(int count, bool isPersonalized) {
    Operations::SyncVoid("SdkAdService.StartPreload:", [&] { GetProvider()->StartPreload(count, isPersonalized); });
}

void SdkAdService::ShowAd(ShowCallback callback) {
    const float now = KilnEngine::Time::realtimeSinceStartup();
    const float last = m_LastShowAdTime->load();
    // A negative time means that no show is pending. A show begun at 10.0 blocks a request at 13.0
    // (3 < 5) but not one at 15.0, so a show that never answers cannot block later ones for good.
    if (last >= 0 && now - last < kReshowWindow) {
        KilnEngine::Debug::LogWarning(kDroppedShowLog);
        Operations::EnsureMainThreadQueue();
        // Queued rather than called here, so the script's callback does not run inside ShowAd.
        DelegateManager::Add(System::Action<>([callback] {
            if (!callback.IsNull()) callback(-1, -1, std::string());
        }));
        // The stored time is left as it was, so repeated requests do not lengthen the window.
        return;
    }
    // Stored before the call goes out: an answer that came during Run would otherwise have its
    // reset overwritten, and the window would stay open with no show in flight.
    m_LastShowAdTime->store(now);
    // The window closes with the answer, whichever path gives it.
    ShowCallback done([lastShow = m_LastShowAdTime, callback](int code, int subCode, Text result) {
        // Reset before the callback runs, so that the callback can itself call ShowAd again at
        // once.
        lastShow->store(kNoShow);
        if (!callback.IsNull()) callback(code, subCode, std::move(result));
    });
    // The neutral text is "" and not null, the same text that a dropped request answers with.
    ShowCall{.Label = "SdkAdService.ShowAd",
             .Done = std::move(done),
             .Neutral = std::tuple<Text>(std::string()),
             .Convert = &ShowResult}
        .Run([&] { return GetProvider()->Show(); });
}

// Null data is logged as "null" and reaches the platform as nullopt. The label, with its ToString,
// is built before SyncVoid is entered.
void SdkAdService::SetEvent(const Text& name, const std::shared_ptr<SdkDictionaryData>& data) {
    Operations::SyncVoid("SdkAdService.SetEvent name=" + name.value_or("") +
                             ", data=" + (data ? data->ToString() : std::string("null")),
                         [&] { GetProvider()->SetEvent(name, data ? data->GetRawData() : std::nullopt); });
}

// Unlike RegisterStatusListener, this keeps no cancel action: each call registers again, and the
// caller must hold the result to be able to cancel.
System::Action<> SdkAdService::RegisterListenerGroup(StatusListener listener, const Text& group) {
    return Operations::Sync("SdkAdService.RegisterListenerGroup", System::Action<>(),
                            [&] { return GetProvider()->RegisterListenerGroup(Relayed(listener), group); });
}

void SdkAdService::PreloadGroup(int count, bool isPersonalized, const Text& group) {
    Operations::SyncVoid("SdkAdService.PreloadGroup", [&] { GetProvider()->PreloadGroup(count, isPersonalized, group); });
}

void SdkAdService::ShowGroup(const Text& group, ShowCallback callback) {
    // The neutral value here is a null text, where ShowAd uses an empty one.
    ShowCall{.Label = "SdkAdService.ShowGroup", .Done = std::move(callback), .Neutral = std::tuple<Text>(),
             .Convert = &ShowResult}
        .Run([&] { return GetProvider()->ShowGroup(group); });
}

void SdkAdService::Load(const Text& age, const Text& consent, const Text& group, int maxShowCount) {
    Operations::SyncVoid("SdkAdService.Load", [&] {
        AdConfig config;
        config.Age = age;
        config.Consent = consent;
        config.Group = group;
        config.MaxShowCount = maxShowCount;
        GetProvider()->Load(config);
    });
}

// The script's listener receives the platform's reselect action along with the flag; the facade
// does not invoke that action itself. The returned cancel action is not kept here.
System::Action<> SdkAdService::RegisterConsentListener(ConsentListener reselectConsent) {
    return Operations::Sync("SdkAdService.RegisterConsentListener", System::Action<>(), [&] {
        return GetProvider()->RegisterConsentListener(System::Action<System::Action<>, bool>(
            [reselectConsent](System::Action<> reselect, bool required) {
                MainThreadRelay::Call(reselectConsent, std::move(reselect), required);
            }));
    });
}

void SdkAdService::ShowAdTimeoutTipEnable(int timeout) {
    Operations::SyncVoid("SdkAdService.ShowAdTimeoutTipEnable", [&] { GetProvider()->ShowAdTimeoutTipEnable(timeout); });
}

// Answered by the Firebase facade and not by the ad service. It is false without a MarloSdk
// instance, without that facade, or when the facade reports no service.
bool SdkAdService::hasFirebase() {
    MarloSdk* sdk = MarloSdk::Instance();
    std::shared_ptr<SdkFirebaseService> firebase = sdk ? sdk->GetSdkService<SdkFirebaseService>() : nullptr;
    return firebase && firebase->hasService();
}

} // namespace Marlo
