/*
 * Runs sign-in and sign-out against a login provider chosen by name and relays account changes to
 * the game. Login answers through AsyncCall, which logs a reduced form of the user and sets the
 * telemetry channel id before the callback. Account changes arrive at a UserStateListener, which
 * queues them for the main thread. One listener is held at a time, and RegisterStateListener
 * replaces it together with its cancel action.
 */
#include "sdk/facades/SdkLoginService.h"

#include "sdk/facades/SdkOperations.h"

#include "client/report/ReportManager.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"

#include "kiln/base/Json.h"
#include "kiln/base/JsonOrderedParse.h"
#include "kiln/engine/Debug.h"

#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserInfo;
using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserPlusInfo;
using Quillon::BrennSDK::Services::AccessToken;
using Quillon::BrennSDK::Services::ILoginService;
using Quillon::BrennSDK::Services::UserInfo;

// Builds the failure label; a null provider and an empty one look the same in it.
std::string WithProvider(const char* operation, const std::optional<std::string>& provider) {
    return std::string("SdkLoginService.") + operation + ", provider:" + provider.value_or("");
}

// The attach's member names, never its values (they carry open ids).
std::string AttachNames(const nlohmann::ordered_json& attach) {
    std::string names = "{";
    bool first = true;
    for (auto it = attach.begin(); it != attach.end(); ++it) {
        if (!first) names += ',';
        names += it.key();
        first = false;
    }
    return names + "}";
}

} // namespace

// The name is passed on as given, and Require turns a failed lookup into an exception, so call
// this inside a guard.
std::shared_ptr<ILoginService> SdkLoginService::ServiceOf(const Text& provider) {
    return Operations::Require(m_Service[provider], ILoginService::InterfaceName);
}

std::optional<std::string> SdkLoginService::ChannelIdOf(const UserInfo& user) {
    const auto* plus = dynamic_cast<const UCenterUserPlusInfo*>(&user);
    // The UID is used only for a record of another type or one with no attach text. Once there is
    // an attach, it alone decides the id.
    if (!plus || !plus->Attach || plus->Attach->empty()) return user.UID;
    nlohmann::ordered_json attach;
    try {
        attach = System::Json::ParseOrdered(*plus->Attach);
    } catch (...) {
        // Not JSON: the id is unknown, not the previous user's.
        KilnEngine::Debug::Log(std::string(kAttachLog) + "(unreadable)");
        return std::nullopt;
    }
    if (!attach.is_object()) {
        KilnEngine::Debug::Log(std::string(kAttachLog) + "(no object)");
        return std::nullopt;
    }
    KilnEngine::Debug::Log(std::string(kAttachLog) + AttachNames(attach));
    auto member = attach.find(kThirdUidMember);
    // An object without the member gives null and does not fall back to the UID.
    if (member == attach.end()) return std::nullopt;
    // A text is taken without its JSON quotes and any other value in its JSON form, so both "42"
    // and 42 give 42.
    if (member->is_string()) return member->get<std::string>();
    return member->dump();
}

std::string SdkLoginService::LoginInfoText(const UserInfo& user) {
    nlohmann::ordered_json json;
    // The record's dynamic type is looked up so that ToJson gets the matching type; called on the
    // base reference alone, it would not see the fields of the derived records.
    if (const auto* plus = dynamic_cast<const UCenterUserPlusInfo*>(&user)) json = System::Json::ToJson(*plus);
    else if (const auto* center = dynamic_cast<const UCenterUserInfo*>(&user)) json = System::Json::ToJson(*center);
    else json = System::Json::ToJson(user);
    // Erasing a key that is not there does nothing, so records without tokens need no test. Both
    // erasures must come before the find below, because erasing from an ordered_json invalidates
    // its iterators.
    json.erase("token");
    json.erase("refreshToken");
    // The attach carries open ids: its member names only, as on the attach line.
    auto attach = json.find("attach");
    // An empty attach has no names to show and stays as it is. Otherwise the text is replaced:
    // {"third_uid":"abc"} is logged as {third_uid}.
    if (attach != json.end() && attach->is_string() && !attach->get<std::string>().empty()) {
        try {
            const nlohmann::ordered_json parsed = System::Json::ParseOrdered(attach->get<std::string>());
            *attach = parsed.is_object() ? AttachNames(parsed) : std::string("(no object)");
        } catch (...) {
            *attach = "(unreadable)";
        }
    }
    return json.dump();
}

void SdkLoginService::Login(const Text& provider, LoginCallback callback) {
    using Values = std::tuple<User>;
    AsyncCall<CodesAt::First, std::shared_ptr<const UserInfo>, LoginCallback, Values>{
        .Label = WithProvider("Login", provider),
        .Done = std::move(callback),
        .Neutral = {nullptr},
        .Convert = [](const std::shared_ptr<const UserInfo>& user) -> std::optional<Values> {
            if (!user) return std::nullopt;
            // Casts away const because the callback's type asks for a mutable user. The record is
            // shared, not copied, so changes made by the callback reach the provider's object too.
            return Values(std::const_pointer_cast<UserInfo>(user));
        },
        .BeforeAnswer =
            [](const std::shared_ptr<const UserInfo>& user) {
                KilnEngine::Debug::Log(kLoginInfoLog + LoginInfoText(*user));
                // Assigned at every successful sign-in, even when the result is null, so the id of
                // an earlier user does not linger.
                Manager::ReportManager::ChannelId = ChannelIdOf(*user);
            }}
        .Run([&] { return ServiceOf(provider)->Login(); });
}

void SdkLoginService::Logout(const Text& provider) {
    // Logged outside the guard, so the attempt shows up even when the provider cannot be found.
    KilnEngine::Debug::Log("SdkLoginService.Logout:" + provider.value_or(""));
    Operations::SyncVoid(WithProvider("Logout", provider), [&] { ServiceOf(provider)->Logout(); });
}

void SdkLoginService::RegisterStateListener(const Text& provider, SwitchAccountCallback switchAcountCall,
                                            LogoutCallback logoutCall) {
    Operations::SyncVoid(WithProvider("RegisterStateListener", provider), [&] {
        // The cancel action is tested as well as the listener, because it stays empty when an
        // earlier registration threw before storing one. The second pair of parentheses calls the
        // action that the getter returns.
        if (m_StateListener && m_StateListener->CancelListener()) m_StateListener->CancelListener()();
        // A fresh listener is made for each registration and receives its callbacks before the
        // service sees it, so a report that arrives during registration already finds them.
        m_StateListener = std::make_shared<UserStateListener>();
        m_StateListener->set_SwitchAcountCall(std::move(switchAcountCall));
        m_StateListener->set_Provider(provider);
        m_StateListener->set_LogoutCall(std::move(logoutCall));
        // Stored last because the cancel action exists only once the service has accepted the
        // listener.
        m_StateListener->set_CancelListener(ServiceOf(provider)->RegisterUserStateListener(m_StateListener));
    });
}

void SdkLoginService::UserStateListener::onLogin(const std::optional<AccessToken>& token) {
    // The token is copied now because the reference may be gone when the queued action runs. No
    // token becomes a null pointer, which the callback must expect.
    std::shared_ptr<AccessToken> shared = token ? std::make_shared<AccessToken>(*token) : nullptr;
    // Capturing self keeps the listener alive until the action has run, even if another
    // registration has replaced it meanwhile. A report already queued therefore still goes to the
    // old callback. shared_from_this needs a listener owned by a shared_ptr, as
    // RegisterStateListener makes it.
    DelegateManager::Add(System::Action<>([self = shared_from_this(), shared] {
        if (self->m_SwitchAcountCall) self->m_SwitchAcountCall(shared);
    }));
}

void SdkLoginService::UserStateListener::onLogout(int32_t type) {
    KilnEngine::Debug::Log("UserStateListener.onLogout:" + std::to_string(type));
    DelegateManager::Add(System::Action<>([self = shared_from_this(), type] {
        // Tested when the action runs, since a listener may be registered without a log-out
        // callback.
        if (self->m_LogoutCall) self->m_LogoutCall(type);
    }));
}

} // namespace Marlo
