/*
 * Binds a real name to the signed-in account and watches how long that account may play.
 * DealMarloTimeLimit stores the uid and runs IsAllowToPlay, whose answer passes through
 * RefreshTimeStatus, which may start a repeating timer, before it reaches the caller. A tick
 * enters OnTimedEvent, which repeats the check for the stored uid and calls the listener once play
 * is denied. These steps are joined by mUid and timer, and ClearTimeLimit resets both.
 */
#include "sdk/inprocess/login/AntiAddictionManager.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/builtin/CryptoTool.h"
#include "sdk/core/errors/AccountError.h"
#include "sdk/core/records/AddictionResult.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/login/LoginStatusManager.h"
#include "sdk/inprocess/login/LoginUCenterHelper.h"
#include "sdk/inprocess/net/GatewayPath.h"
#include "sdk/inprocess/tools/LogHelpers.h"
#include "sdk/inprocess/tools/LoginSetp.h"

#include <mutex>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

namespace {

using Brenn::Base::Boxed::CrossVoid;
using Json = nlohmann::ordered_json;
using Net::GatewayPath;
using Services::Types::ImplType;
using Services::Types::ServiceType;

std::mutex s_InstanceLock;
std::shared_ptr<AntiAddictionManager> s_Instance;

} // namespace

const std::shared_ptr<AntiAddictionManager>& AntiAddictionManager::Instance() {
    std::lock_guard<std::mutex> guard(s_InstanceLock);
    if (!s_Instance) s_Instance = std::make_shared<AntiAddictionManager>();
    return s_Instance;
}

void AntiAddictionManager::ResetForTests() {
    std::lock_guard<std::mutex> guard(s_InstanceLock);
    // Stopped explicitly because another holder of the shared_ptr may keep the object alive after
    // the reset. StopTimer takes no lock, so it can run under s_InstanceLock.
    if (s_Instance) s_Instance->StopTimer();
    s_Instance.reset();
}

// The timer's callback holds a weak_ptr, so without this the frame timer would go on ticking for
// an object that is gone.
AntiAddictionManager::~AntiAddictionManager() { StopTimer(); }

std::string AntiAddictionManager::PublicKey() { return SdkSettings::Current().UserCentrePublicKey; }

std::shared_ptr<Services::IGatewayService> AntiAddictionManager::gatewayService() const {
    return Svmgr::NativeServiceManager::GetService<Services::IGatewayService>(ServiceType::GatewayService, ImplType::Default);
}

std::shared_ptr<Services::IDeviceService> AntiAddictionManager::deviceService() const {
    return Svmgr::NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
}

AwaitablePtr<CrossVoid> AntiAddictionManager::IdentityBing(const std::optional<std::string>& name,
                                                          const std::optional<std::string>& id) {
    using Entities::SVImpl::Tools::CryptoTool;
    const std::string key = PublicKey();
    const std::string sealedName = CryptoTool::EncryptWithPublicKey(key, name);
    const std::string sealedId = CryptoTool::EncryptWithPublicKey(key, id);
    if (sealedName.empty() || sealedId.empty()) {
        // Sending "" would bind an empty identity; nothing goes out.
        return Brenn::Base::Api::Awaitable::Create<CrossVoid>(
            [](AwaiterPtr<CrossVoid> awaiter) {
                awaiter->OnError(std::make_exception_ptr(Sverror::AccountError::IllegalArgumentsError()));
            },
            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }
    const Json body = {{"tavren_token", TextOrNull(LoginStatusManager::Instance()->GetTavrenToken())},
                       {"device_id", TextOrNull(deviceService()->GetMarloDeviceId())},
                       {"name", sealedName},
                       {"id_card", sealedId}};
    auto sent = gatewayService()->Distribute(
        UserCentreRequest(GatewayPath::ServicePath::UCenterV4, GatewayPath::HttpPath::ucenter_verification, body));
    return Then<CrossVoid, Respond>(sent, [](const Respond& respond, const AwaiterPtr<CrossVoid>& awaiter) {
        const auto result = ReadBody<Svinner::AddictionResult>(respond);
        // ThrowUserCentreError does not return, so a non-zero code skips the success event; Then
        // catches the exception and hands it to the awaiter.
        if (result.Code != 0) LoginUCenterHelper::ThrowUserCentreError(result.Code, result.Info, respond);
        Tools::LoginLogHelper::Event(Tools::LoginSetp::login_anti_success);
        awaiter->OnSuccess(CrossVoid{});
    });
}

AwaitablePtr<AntiAddictionManager::Record> AntiAddictionManager::DealMarloTimeLimit(const std::optional<std::string>& uid) {
    // Stored before the check because later ticks read it. An absent uid is sent as "" in this
    // check, while OnTimedEvent sends nothing as long as mUid is empty.
    mUid = uid;
    return IsAllowToPlay(uid.value_or(""));
}

AwaitablePtr<AntiAddictionManager::Record> AntiAddictionManager::IsAllowToPlay(const std::string& uid) {
    const Json body = {{"account_id", uid}};
    auto sent = gatewayService()->Distribute(
        UserCentreRequest(GatewayPath::ServicePath::AntiAddiction, GatewayPath::HttpPath::is_allow_play, body));
    // Weak, so a pending answer does not keep the manager alive; if it is gone, the record still
    // reaches the awaiter but no timer starts.
    std::weak_ptr<AntiAddictionManager> self = std::static_pointer_cast<AntiAddictionManager>(Instance());
    return Then<Record, Respond>(sent, [self](const Respond& respond, const AwaiterPtr<Record>& awaiter) {
        const LoginUCenterHelper::UCenterData data = LoginUCenterHelper::UCenterData::Read(respond);
        if (!data.hasData)
            throw System::InvalidOperationException("AntiAddictionManager: the play-time answer has no record");
        const auto record = System::Json::FromJson<Svinner::AddictionBean>(data.data);
        if (auto manager = self.lock()) manager->RefreshTimeStatus(record);
        awaiter->OnSuccess(record);
    });
}

void AntiAddictionManager::RefreshTimeStatus(const Svinner::AddictionBean& record) {
    const auto device = deviceService();
    if (!device || !device->IsChineseMainland()) return;
    // Type 2 with CanStillPlay true starts a poll at AwayTime 1 but not at 0. Returning here
    // leaves a running timer in place, which OnTimedEvent relies on: when a poll's answer denies
    // play, timer must still be non-zero for the listener to be called.
    if (record.IdentityType != kAdultIdentityType || !record.CanStillPlay || record.AwayTime < 1) return;
    // Replacing the old timer keeps one poll per manager and puts the next check 60 s after this
    // answer.
    StopTimer();
    std::weak_ptr<AntiAddictionManager> self = Instance();
    timer = KilnEngine::FrameTimers::Every(kPollIntervalSeconds, KilnEngine::FrameTimeKind::Realtime, [self] {
        if (auto manager = self.lock()) manager->OnTimedEvent();
    });
}

void AntiAddictionManager::OnTimedEvent() {
    if (!mUid) return;
    std::weak_ptr<AntiAddictionManager> self = Instance();
    // A failed check is dropped without a word to the listener; the timer keeps running, so the
    // next tick asks again.
    IsAllowToPlay(*mUid)->Await(Brenn::Base::Api::Awaiter::Create<Record>(
        [self](const Record& record) {
            auto manager = self.lock();
            // An answer to a poll that has ended since (time up, cleared) tells nobody.
            if (!manager || manager->timer == 0) return;
            if (!record || record->CanStillPlay || !manager->mListener) return;
            manager->mListener(record);
            manager->StopTimer();
            manager->mUid.reset();
        },
        [](std::exception_ptr) {}, Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
}

void AntiAddictionManager::ClearTimeLimit() {
    StopTimer();
    mUid.reset();
}

void AntiAddictionManager::StopTimer() {
    // An id of 0 means no timer, for IsPolling and OnTimedEvent too, so it is cleared after the
    // cancel and a second call does nothing.
    if (timer != 0) KilnEngine::FrameTimers::Cancel(timer);
    timer = 0;
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
