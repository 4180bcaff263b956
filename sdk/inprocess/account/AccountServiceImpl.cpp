/*
 * Carries out the account operations as user centre requests over the gateway and keeps
 * LoginStatusManager in step with the answers. Requests for a signed-in user mostly go through
 * TokenRequestWithRefresh, and those that need no session go through PlainRequest. Sign-ins run as
 * a chain: the account user is obtained, exchanged for a game user by the channel login, then
 * completed by the real-name step. The three services used are fetched in OnServiceStart, or by
 * Ready on first need. Results are awaitables, and callbacks that need this service hold it weakly
 * or copy just the pointers they use.
 */
#include "sdk/inprocess/account/AccountServiceImpl.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/TypeId.h"
#include "sdk/core/errors/AccountError.h"
#include "sdk/core/records/AddictionBean.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/IThirdPartLoginService.h"
#include "sdk/inprocess/login/AntiAddictionManager.h"
#include "sdk/inprocess/login/LoginStatusManager.h"
#include "sdk/inprocess/login/LoginUCenterHelper.h"
#include "sdk/inprocess/net/GatewayPath.h"
#include "sdk/inprocess/tools/LogHelpers.h"
#include "sdk/inprocess/tools/LoginSetp.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

namespace {

using Login::LoginStatusManager;
using Login::LoginUCenterHelper;
using Login::TextOrNull;
using Net::GatewayPath;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using Sverror::AccountError;
using Tools::LoginLogHelper;
using Tools::LoginSetp;
using Call = UserCentreCall;
using H = GatewayPath::HttpPath;
using Void = Brenn::Base::Boxed::CrossVoid;
using UserPtr = AccountServiceImpl::UserPtr;
using GameUser = LoginUCenterHelper::GameUser;
using Text = AccountServiceImpl::Text;

// Goes out as "mail_type" in each body here that has that member. Some email requests, such as
// EmailLogin and EmailRegister, leave the member out.
constexpr int32_t kMailType = 1;
constexpr size_t kTokenMinimum = 2;

// For requests whose answer carries nothing the caller needs: the data is dropped and just the
// fact of success is passed on.
Call::DataReader<Void> Nothing() {
    return [](const UCenterData&) { return Void{}; };
}

// A member after "tavren_token" that must be read at the await: an RSA field.
std::function<Json()> Fields(std::function<Json()> fields) { return fields; }

// The channel is Ostrel's for the sign-ins here, even when the account kind is Email. The kind
// travels beside it as a separate argument to UCenterChannelLogin.
std::string ChannelType() { return Services::Types::TypeId::Channel(ImplType::Ostrel); }

template <class R>
Call::Reader<R> Std(Call::DataReader<R> read) {
    // Leaves out Standard's optional second argument, a sign-in kind. RefreshUserToken and SignIn
    // call Standard directly because they do pass one.
    return Call::Standard<R>(std::move(read));
}

// The current token and sign-in kind become the user pending deletion.
void PendingDeletionFromCurrent() {
    const auto& status = LoginStatusManager::Instance();
    Svinner::UnregisterUserInfo pending;
    pending.Token = status->GetTavrenToken();
    // Without a current account user, Provider keeps the default of UnregisterUserInfo.
    // RevokeUnregisterAccount later reads both the token and this kind back.
    if (const auto current = status->GetTavrenUser()) pending.Provider = current->IType;
    status->UpdateUnregisterUser(pending);
}

// An absent token fails as well as a short one: nullopt and "a" give false, "ab" gives true.
bool LongEnough(const Text& text) { return text && text->size() >= kTokenMinimum; }

} // namespace

// The bundle lives as long as the service and keeps the arguments of the latest UpdateArgs call,
// so AccountLogin and AccountRegister work on the same object.
AccountServiceImpl::AccountServiceImpl() : mAccountLoginBundle(std::make_shared<Login::AccountLoginBundle>()) {}

// Cannot move into the constructor: weak_from_this() yields an empty pointer until a shared_ptr
// owns the object, and the listener below would then drop each event. It may run more than once,
// because Ready calls it again while a service is missing; it then fetches all three again and
// sets the listener anew.
void AccountServiceImpl::OnServiceStart() {
    using Svmgr::NativeServiceManager;
    gatewayService = NativeServiceManager::GetService<Services::IGatewayService>(ServiceType::GatewayService, ImplType::Default);
    deviceService = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
    packageInnerService = NativeServiceManager::GetService<Svinner::IPackageInnerService>(ServiceType::PackageService, ImplType::Default);
    // Weak: the manager is a singleton and must not keep the service alive.
    std::weak_ptr<AccountServiceImpl> weak = weak_from_this();
    Login::AntiAddictionManager::Instance()->SetTimeUpListener(
        System::Action<Login::AntiAddictionManager::Record>([weak](Login::AntiAddictionManager::Record bean) {
            auto self = weak.lock();
            // Just one case is reported: a record that exists and says play must stop. mListener
            // is looked up when the event comes, so a listener set after the start still receives
            // it.
            if (!self || !bean || bean->CanStillPlay || !self->mListener) return;
            self->mListener->OnAccountEvent(Services::AccountEventType::USER_RUN_OUT_PLAYTIME, System::Json::ToJson(*bean));
        }));
}

void AccountServiceImpl::Ready() {
    // The three pointers are tested together because OnServiceStart fills them together. Code that
    // dereferences or copies one of them must run this first.
    if (!gatewayService || !deviceService || !packageInnerService) OnServiceStart();
}

// Reads deviceService without a check, so Ready must have run. The sign-in bodies may use it
// because SignIn calls Ready before it calls the body function.
Json AccountServiceImpl::DeviceId() const { return TextOrNull(deviceService->GetMarloDeviceId()); }

Json AccountServiceImpl::DeviceFacts() const {
    // Has the same need for Ready as DeviceId. Callers that send these three members beside others
    // copy them by name into their own body.
    return {{"device_id", DeviceId()},
            {"device_type", TextOrNull(deviceService->GetDeviceType())},
            {"device_os", TextOrNull(deviceService->GetDeviceOs())}};
}

// ---- the request shapes ----

template <class R>
AccountServiceImpl::Op<R> AccountServiceImpl::TokenRequestWithRefresh(const char* httpPath, std::function<Json()> fields,
                                                                      UserCentreCall::Reader<R> read) {
    // Must precede the copy on the next line; otherwise the lambda would keep a null gateway for
    // good, even if the member were filled later.
    Ready();
    auto gateway = gatewayService;
    // RefreshAndRepeat gets a function that makes the request, not a finished one, so a repeat
    // builds it anew and calls the fields function again. The lambda captures the gateway and not
    // this, so the operation does not depend on the service still being there. The bool argument
    // is not used.
    return Call::RefreshAndRepeat<R>(
        [gateway, httpPath, fields, read](bool) { return Call::WithToken<R>(gateway, httpPath, fields, read); }, deviceService, gateway);
}

AccountServiceImpl::Op<Void> AccountServiceImpl::TokenRequestVoid(const char* httpPath, std::function<Json()> fields) {
    // The path for token requests that just succeed or fail. Those that must act on the answer
    // pass their own reader to TokenRequestWithRefresh.
    return TokenRequestWithRefresh<Void>(httpPath, std::move(fields), Std<Void>(Nothing()));
}

template <class R>
AccountServiceImpl::Op<R> AccountServiceImpl::PlainRequest(const char* httpPath, const std::function<Json()>& body,
                                                           UserCentreCall::Reader<R> read) {
    Ready();
    std::optional<Services::GatewayRequestInfo> request;
    try {
        // The body function runs here, before PlainRequest returns, and is not kept. That is why
        // callers can pass lambdas that capture their arguments by reference; storing the function
        // for later would leave those references dangling.
        request = Call::Request(httpPath, body());
    } catch (const AccountError&) {
        // An AccountError raised while the body or request is being built becomes a failed
        // operation, so the caller meets it in the awaiter like an error from the server. Other
        // exception types still leave this method directly.
        return Call::Converted<R>(Call::Failed<R>(std::current_exception()));
    }
    // The finished request is copied into the lambda, so an await sends what was built at the
    // call. This differs from the token requests, whose fields are computed later.
    return Call::Converted<R>(Call::Send<R>(gatewayService, [request] { return *request; }, std::move(read)));
}

// ---- request table A ----

AccountServiceImpl::Op<std::optional<std::vector<std::string>>> AccountServiceImpl::GetBindingList() {
    using List = std::optional<std::vector<std::string>>;
    // A null fields function means that the request has no members of its own to add.
    return TokenRequestWithRefresh<List>(H::ucenter_get_user_info, nullptr, Std<List>([](const UCenterData& data) -> List {
        auto found = data.data.find("social_type_list");
        // A missing member is an error, whereas a member that holds no usable list gives an empty
        // result.
        if (found == data.data.end()) throw System::FormatException("the answer's data has no \"social_type_list\"");
        Json list = *found;
        // Parsing runs with exceptions off: malformed text yields a discarded value, which is not
        // an array, so the result is an empty list and not a failure.
        if (found->is_string()) list = Json::parse(found->get<std::string>(), nullptr, false);
        std::vector<std::string> types;
        if (list.is_array()) {
            // Entries that are not strings are kept as their JSON text. Both the array ["a", 3]
            // and the same array sent as a string give "a" and "3".
            for (const Json& entry : list) types.push_back(entry.is_string() ? entry.get<std::string>() : entry.dump());
        }
        return types;
    }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::EmailBind(const Text& email, const Text& captcha) {
    // The lambda copies its arguments because it runs when the request is built, by which time the
    // caller's references may be gone. An absent captcha is sent here as empty text, while most
    // later methods pass it through TextOrNull.
    return TokenRequestVoid(H::ucenter_bind_mail_info, Fields([email, captcha] {
        return Json{{"email", Call::Sealed(email)}, {"captcha", captcha.value_or("")}, {"mail_type", kMailType}};
    }));
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::EmailBindWithPassword(const Text& email, const Text&, const Text& captcha) {
    Ready();
    // The request is EmailBind's: the user centre takes no password on this path.
    auto fields = [email, captcha] {
        return Json{{"email", Call::Sealed(email)}, {"captcha", captcha.value_or("")}, {"mail_type", kMailType}};
    };
    // The answer supplies just the two tokens, so the rest of the account user has to be put
    // together from what LoginStatusManager already holds before it is stored again.
    auto read = Std<UserPtr>([](const UCenterData& data) -> UserPtr {
        const auto& status = LoginStatusManager::Instance();
        const auto stored = status->GetCachedTavrenUser();
        // The stored user is needed for Attach, the tourist flag and the new-user tag. Without one
        // there is nothing to build on, and the operation fails before anything is updated.
        if (!stored || !stored->User) throw System::InvalidOperationException("no account user is stored");
        Svinner::UCenterUserInfo user;
        user.Token = Call::Text(data, "tavren_token");
        user.RefreshToken = Call::Text(data, "refresh_token");
        user.UID = status->GetGameUid();
        user.Attach = stored->User->Attach;
        user.IsTourist = stored->User->IsTourist;
        user.NewUserTag = stored->User->NewUserTag;
        // Keeps the kind the user first signed in with; binding an email does not turn the record
        // into an Email sign-in.
        status->UpdateTavrenUser(user, stored->IType);
        auto result = std::make_shared<Services::UserInfo>();
        result->UID = user.UID;
        result->Token = user.Token;
        result->IsTourist = false;
        return result;
    });
    // Calls WithToken directly, without the RefreshAndRepeat wrapper that TokenRequestWithRefresh
    // adds, so Ready has to be called by this method itself.
    return Call::Converted<UserPtr>(Call::WithToken<UserPtr>(gatewayService, H::ucenter_bind_mail_info_with_password, fields, read));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::UnregisterAccount() {
    return TokenRequestWithRefresh<Void>(H::ucenter_user_cancellation, nullptr, Std<Void>([](const UCenterData&) {
        // Runs when the answer is read, not when the request is sent, so a request that fails
        // leaves no user pending deletion.
        PendingDeletionFromCurrent();
        return Void{};
    }));
}

AccountServiceImpl::Op<bool> AccountServiceImpl::CheckUserIdentity(const Text& name, const Text& idCard) {
    // Hashed at the call, so the lambda holds the hash and not the name and card number, and a
    // repeat sends the same value.
    const std::string hash = Call::IdentityHash(name, idCard);
    return TokenRequestWithRefresh<bool>(H::ucenter_check_user_identity, Fields([hash] { return Json{{"id_card_hash", hash}}; }),
                                         Std<bool>([](const UCenterData& data) { return Call::Bool(data, "is_exist"); }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::PhoneBind(const Text& phone, const Text& captcha) {
    return TokenRequestVoid(H::ucenter_bind_phone,
                            Fields([phone, captcha] { return Json{{"phone", Call::Sealed(phone)}, {"captcha", captcha.value_or("")}}; }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::UnregisterAccountWithCheck(const Text& realName, const Text& idCard) {
    const std::string hash = Call::IdentityHash(realName, idCard);
    Call::Reader<Void> read = [](const Respond& respond) {
        // Reads the raw answer in place of Std because a non-zero code is not always a failure
        // here. Code 0 goes on; code 7 with "is_exist" true also goes on; code 7 with "is_exist"
        // false raises the user centre's error and records nothing.
        const UCenterData data = UCenterData::Read(respond);
        // Refused, unless the user centre says the identity matches.
        if (data.code != 0 && !Call::Bool(data, "is_exist"))
            LoginUCenterHelper::ThrowUserCentreError(data.code, data.info, respond);
        PendingDeletionFromCurrent();
        return Void{};
    };
    return TokenRequestWithRefresh<Void>(H::ucenter_user_cancellation_with_check, Fields([hash] { return Json{{"id_card_hash", hash}}; }),
                                         read);
}

AccountServiceImpl::Op<Void> AccountServiceImpl::AccountBindEmail(const Text& email, const Text& captcha) { return EmailBind(email, captcha); }

// The ByToken calls send no phone number or email address: the token says whose captcha is being
// checked. CheckCaptchaByPhone and CheckCaptchaByEmail are the forms for a user without a session.
AccountServiceImpl::Op<Void> AccountServiceImpl::CheckPhoneCaptchaByToken(const Text& captcha, int32_t type) {
    return TokenRequestVoid(H::ucenter_check_phone_captcha_by_token,
                            Fields([captcha, type] { return Json{{"captcha", TextOrNull(captcha)}, {"captcha_type", type}}; }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::CheckEmailCaptchaByToken(const Text& captcha, int32_t type) {
    return TokenRequestVoid(H::ucenter_check_email_captcha_by_token,
                            Fields([captcha, type] { return Json{{"captcha", TextOrNull(captcha)}, {"captcha_type", type}}; }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::GetCaptchaFromPhoneByToken(int32_t type) {
    return TokenRequestVoid(H::ucenter_generate_token_captcha, Fields([type] { return Json{{"captcha_type", type}}; }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::GetCaptchaFromEmailByToken(int32_t type) {
    // Needed although TokenRequestVoid calls Ready too, because packageInnerService is copied on
    // the next line, before that call.
    Ready();
    auto package = packageInnerService;
    return TokenRequestVoid(H::ucenter_generate_token_mail_info_captcha, Fields([type, package] {
        // The language is asked for when the request is built, so a change made between the call
        // and the await is taken into account.
        return Json{{"captcha_type", type}, {"captcha_email_lang", TextOrNull(package->GetEngineLanguage())}};
    }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::CheckOldPhoneCaptchaByToken(const Text& captcha) {
    return TokenRequestVoid(H::ucenter_check_old_phone_captcha, Fields([captcha] { return Json{{"captcha", TextOrNull(captcha)}}; }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::CheckOldEmailCaptchaByToken(const Text& captcha) {
    return TokenRequestVoid(H::ucenter_check_old_mail_captcha,
                            Fields([captcha] { return Json{{"captcha", TextOrNull(captcha)}, {"mail_type", kMailType}}; }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::ChangeBindPhoneByToken(const Text& phone, const Text& captcha, const Text& oldPhoneCaptcha) {
    return TokenRequestVoid(H::ucenter_change_bind_phone, Fields([phone, captcha, oldPhoneCaptcha] {
        // Two captchas are sent: "captcha" proves the new number and "oldPhoneCaptcha" the one
        // bound now. Just the new number itself is in the body; swapping the two captchas would
        // compile, as both are Text.
        return Json{{"new_phone_captcha", TextOrNull(captcha)},
                    {"new_phone", Call::Sealed(phone)},
                    {"old_phone_captcha", TextOrNull(oldPhoneCaptcha)}};
    }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::ChangeBindEmailByToken(const Text& email, const Text& captcha, const Text& oldEmailCaptcha) {
    return TokenRequestVoid(H::ucenter_change_bind_email_and_type, Fields([email, captcha, oldEmailCaptcha] {
        // The member names do not mirror the phone version: the new address's captcha is plain
        // "captcha" here, against "new_phone_captcha" there.
        return Json{{"email", Call::Sealed(email)},
                    {"captcha", TextOrNull(captcha)},
                    {"mail_type", kMailType},
                    {"old_email_captcha", TextOrNull(oldEmailCaptcha)}};
    }));
}

namespace {

// The password change's answer: both new tokens replace the current account user's.
Call::Reader<Void> PasswordChanged() {
    return Std<Void>([](const UCenterData& data) {
        const Text token = Call::Text(data, "tavren_token");
        const Text refresh = Call::Text(data, "refresh_token");
        const auto& status = LoginStatusManager::Instance();
        auto current = status->GetTavrenUser();
        // Both tokens are replaced or neither is, so the stored user never gets a new token beside
        // an old refresh token from here. With token "abc" and an empty refresh token the stored
        // pair stays as it was, and the operation still succeeds.
        if (LongEnough(token) && LongEnough(refresh) && current && current->User) {
            current->User->Token = token;
            current->User->RefreshToken = refresh;
            // Writes the edited user back under its existing kind. The UID and other fields are
            // carried along because just the two tokens were changed.
            status->UpdateTavrenUser(current->User, current->IType);
        }
        return Void{};
    });
}

} // namespace

AccountServiceImpl::Op<Void> AccountServiceImpl::ResetPasswordByToken(const Text& password) {
    // PasswordChanged is the reader because the answer to a password change can carry new tokens,
    // and later token requests must use those.
    return TokenRequestWithRefresh<Void>(H::ucenter_change_password_by_token,
                                         Fields([password] { return Json{{"password", Call::Hashed(password)}}; }), PasswordChanged());
}

AccountServiceImpl::Op<Void> AccountServiceImpl::ResetPasswordByPhone(const Text& password, const Text& captcha) {
    // No phone number is sent: the token identifies the account and the captcha confirms the
    // change.
    return TokenRequestWithRefresh<Void>(
        H::ucenter_change_password_by_captcha,
        Fields([password, captcha] { return Json{{"password", Call::Hashed(password)}, {"captcha", TextOrNull(captcha)}}; }),
        PasswordChanged());
}

AccountServiceImpl::Op<Void> AccountServiceImpl::CommonResetPasswordByEmail(const Text& token, const Text& email, const Text& password,
                                                                          const Text& captcha) {
    Ready();
    // The body is built at once, so an exception from sealing, hashing or building leaves this
    // method directly instead of arriving in the awaiter. Both callers allow for that:
    // ResetPasswordWhenForgetByEmail catches AccountError, and ResetPasswordByEmail makes the call
    // inside an awaitable created with TryCaught.
    const Json body = {{"tavren_token", TextOrNull(token)},
                       {"email", Call::Sealed(email)},
                       {"captcha", TextOrNull(captcha)},
                       {"mail_type", kMailType},
                       {"password", Call::Hashed(password)}};
    const auto request = Call::Request(H::ucenter_reset_password_when_forget_by_email, body);
    // Returned without Call::Converted; turning errors into the caller's form is left to the two
    // methods that use this one.
    return Call::Send<Void>(gatewayService, [request] { return request; }, Std<Void>(Nothing()));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::ResetPasswordByEmail(const Text& email, const Text& password, const Text& captcha) {
    Ready();
    std::weak_ptr<AccountServiceImpl> weak = weak_from_this();
    auto op = [weak, email, password, captcha](bool) -> Op<Void> {
        // The token is read each time RefreshAndRepeat calls the function, so a repeat after a
        // refresh picks up the new one. Reading it outside the lambda would repeat the request
        // with the old token.
        const auto token = Call::TokenNow();
        if (!token) return Call::Failed<Void>(Call::NotSignedIn());
        const Text tokenNow = *token;
        // The body is built when the token step delivers, on every await.
        return Brenn::Base::Api::Awaitable::Create<Void>(
            [weak, tokenNow, email, password, captcha](AwaiterPtr<Void> awaiter) {
                auto self = weak.lock();
                // The await may come after the service is gone, since only a weak pointer is held.
                // The caller then gets an error instead of a wait that never ends.
                if (!self) throw System::ObjectDisposedException("AccountServiceImpl");
                // The inner operation's outcome is passed to the outer awaiter, which makes the
                // two look like one operation to RefreshAndRepeat.
                self->CommonResetPasswordByEmail(tokenNow, email, password, captcha)->Await(Call::ForwardTo<Void>(awaiter));
            },
            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    };
    return Call::RefreshAndRepeat<Void>(op, deviceService, gatewayService);
}

AccountServiceImpl::Op<std::optional<Services::UserInfoData>> AccountServiceImpl::QueryUserInfo() {
    using Data = std::optional<Services::UserInfoData>;
    return TokenRequestWithRefresh<Data>(H::ucenter_get_user_info, nullptr, Std<Data>([](const UCenterData& data) -> Data {
        // An answer without data is a success with no value, not an error.
        if (!data.hasData) return std::nullopt;
        // Copied because the answer is const and the list member has to be rewritten before the
        // conversion.
        Json profile = data.data;
        // The binding list travels as a JSON text (as GetBindingList reads it).
        if (profile.contains("social_type_list") && profile["social_type_list"].is_string()) {
            const Json list = Json::parse(profile["social_type_list"].get<std::string>(), nullptr, false);
            // Text that does not parse to an array becomes an empty array, so the conversion below
            // finds the member in the form of a list. The text "[1]" becomes the array [1], and
            // the text "x" becomes [].
            profile["social_type_list"] = list.is_array() ? list : Json::array();
        }
        return System::Json::FromJson<Services::UserInfoData>(profile);
    }));
}

// ---- request table B ----

AccountServiceImpl::Op<Void> AccountServiceImpl::RevokeUnregisterAccount() {
    Ready();
    // Only the record left by an earlier deletion request can be revoked. Without one the
    // operation fails and nothing is sent.
    const auto pending = LoginStatusManager::Instance()->GetUnregisterUser();
    if (!pending) return Call::Converted<Void>(Call::Failed<Void>(std::make_exception_ptr(AccountError::UserNotUnregister())));
    // The token is the pending user's, which need not belong to a current session. That is why
    // this goes through PlainRequest and puts the token in the body itself.
    Json body = {{"tavren_token", TextOrNull(pending->Token)}};
    // Held in a named variable because items() refers to the object it is called on; looping over
    // DeviceFacts().items() directly would walk a destroyed temporary.
    const Json facts = DeviceFacts();
    for (auto& [name, value] : facts.items()) body[name] = value;
    // Copied out for the reader, which runs later; the kind is taken from the pending record and
    // not from the answer.
    const ImplType provider = pending->Provider;
    return PlainRequest<Void>(H::ucenter_user_cancel_cancellation, [&body] { return body; }, Std<Void>([provider](const UCenterData& data) {
        const auto& status = LoginStatusManager::Instance();
        if (status->IsTavrenUserSignIn()) {
            Svinner::UCenterUserInfo user;
            user.UID = Call::Text(data, "uid");
            user.Token = Call::Text(data, "tavren_token");
            user.RefreshToken = Call::Text(data, "refresh_token");
            status->UpdateTavrenUser(user, provider);
        } else {
            status->UpdateUnregisterUser(std::nullopt);
        }
        return Void{};
    }));
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::RefreshUserToken() {
    Ready();
    const auto& status = LoginStatusManager::Instance();
    const auto game = status->GetGameUser();
    if (!game) return Call::Converted<UserPtr>(Call::Failed<UserPtr>(Call::NotSignedIn()));
    // A copy, so the answer is applied to the user this call started with, even if the manager's
    // game user changes in the meantime.
    const Svinner::UserRecorder remembered = *game;
    // This refreshes the game user's token, not the account user's. A game user record without
    // user details sends a null refresh token.
    const Json body = {{"refresh_token", TextOrNull(remembered.User ? remembered.User->RefreshToken : std::nullopt)}};
    return PlainRequest<UserPtr>(H::ucenter_refresh_user_token, [&body] { return body; },
                                 Call::Standard<UserPtr>(
                                     [remembered](const UCenterData& data) -> UserPtr {
                                         // Starts from the remembered user, because just the token
                                         // is taken from the answer: the UID and the old refresh
                                         // token stay as they were.
                                         Svinner::UCenterUserInfo user = remembered.User.value_or(Svinner::UCenterUserInfo{});
                                         user.Token = Call::Text(data, "user_token");
                                         LoginStatusManager::Instance()->UpdateGameUser(std::optional(user), remembered.IType);
                                         auto result = std::make_shared<Services::UserInfo>();
                                         result->Token = user.Token;
                                         result->UID = user.UID;
                                         result->IsTourist = false;
                                         return result;
                                     },
                                     ImplType::Ostrel));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::GetCaptchaFromPhone(const Text& phone, int32_t type) {
    // The address goes out as "source" here and in the email version. Sealing happens inside
    // PlainRequest's try block, so an AccountError from it is delivered through the operation.
    return PlainRequest<Void>(H::ucenter_generate_phone_captcha,
                              [&] { return Json{{"source", Call::Sealed(phone)}, {"captcha_type", type}}; }, Std<Void>(Nothing()));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::GetCaptchaFromEmail(const Text& email, int32_t type) {
    Ready();
    return PlainRequest<Void>(H::ucenter_generate_email_captcha,
                              [&] {
                                  return Json{{"source", Call::Sealed(email)},
                                              {"captcha_type", type},
                                              {"captcha_email_lang", TextOrNull(packageInnerService->GetEngineLanguage())}};
                              },
                              Std<Void>(Nothing()));
}

AccountServiceImpl::Op<std::optional<Services::UserCheckInfo>> AccountServiceImpl::CheckPhoneRegisteredOrBound(const Text& phone) {
    using Check = std::optional<Services::UserCheckInfo>;
    return PlainRequest<Check>(H::is_phone_bind, [&] { return Json{{"account", Call::Sealed(phone)}}; },
                               Std<Check>([](const UCenterData& data) -> Check {
                                   // Returned with its default values whenever the answer lacks
                                   // the expected parts, so the caller always gets a value from
                                   // this reader and never nullopt.
                                   Services::UserCheckInfo check;
                                   auto info = data.data.find("phone_user_info");
                                   if (info == data.data.end() || !info->is_object()) return check;
                                   auto password = info->find("password_set");
                                   // This member decides whether the rest is read at all: with a
                                   // "uid" but no boolean "password_set", the result keeps its
                                   // defaults.
                                   if (password == info->end() || !password->is_boolean()) return check;
                                   auto uid = info->find("uid");
                                   // The number counts as registered just when "uid" is non-empty
                                   // text. A uid of "42" with password_set false gives
                                   // IsRegisterOrBind true and IsPasswordSet false; a uid that is
                                   // the number 42, or "", gives IsRegisterOrBind false.
                                   check.IsRegisterOrBind = uid != info->end() && uid->is_string() && !uid->get<std::string>().empty();
                                   check.IsPasswordSet = password->get<bool>();
                                   return check;
                               }));
}

AccountServiceImpl::Op<bool> AccountServiceImpl::CheckEmailRegisteredOrBound(const Text& email) {
    // The email check answers with a single flag, so unlike the phone check it cannot tell whether
    // a password is set.
    return PlainRequest<bool>(H::ucenter_check_email_binded, [&] { return Json{{"email", Call::Sealed(email)}, {"mail_type", kMailType}}; },
                              Std<bool>([](const UCenterData& data) { return Call::Bool(data, "registered"); }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::CheckCaptchaByPhone(const Text& phone, const Text& captcha, int32_t type) {
    // The number is part of the body because there is no token to say whom the captcha was sent
    // to.
    return PlainRequest<Void>(H::ucenter_check_phone_captcha,
                              [&] { return Json{{"phone", Call::Sealed(phone)}, {"captcha", TextOrNull(captcha)}, {"captcha_type", type}}; },
                              Std<Void>(Nothing()));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::CheckCaptchaByEmail(const Text& email, const Text& captcha, int32_t type) {
    return PlainRequest<Void>(H::ucenter_check_email_captcha,
                              [&] { return Json{{"email", Call::Sealed(email)}, {"captcha", TextOrNull(captcha)}, {"captcha_type", type}}; },
                              Std<Void>(Nothing()));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::ResetPasswordWhenForgetByPhone(const Text& phone, const Text& password, const Text& captcha) {
    return PlainRequest<Void>(H::ucenter_reset_password_when_forget_by_phone,
                              [&] {
                                  return Json{{"phone", Call::Sealed(phone)}, {"captcha", TextOrNull(captcha)}, {"password", Call::Hashed(password)}};
                              },
                              Std<Void>(Nothing()));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::ResetPasswordWhenForgetByEmail(const Text& email, const Text& password, const Text& captcha) {
    Op<Void> request;
    try {
        request = CommonResetPasswordByEmail(std::string(), email, password, captcha);
    } catch (const AccountError&) {
        // Does for this method what PlainRequest does for the others: an AccountError thrown
        // during building becomes a failed operation, so callers have one place to handle errors.
        request = Call::Failed<Void>(std::current_exception());
    }
    // One conversion covers both the failed operation made above and errors that arrive later from
    // the gateway.
    return Call::Converted<Void>(request);
}

// ---- sign-ins ----

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::SignIn(const char* httpPath, const std::function<Json()>& body, ImplType kind,
                                                          bool emailLogin, bool checkUnregister) {
    // Must come before body() below, because the bodies read the device id or the device facts
    // through deviceService.
    Ready();
    // The start event is logged at the call, not at the await, and just for EmailLogin, the one
    // caller that sets emailLogin.
    if (emailLogin) LoginLogHelper::Event(LoginSetp::email_login_start);
    using Account = Svinner::UCenterUserInfo;
    std::optional<Services::GatewayRequestInfo> request;
    Op<Account> account;
    try {
        request = Call::Request(httpPath, body());
        // The account operation is the first link of the chain. As in PlainRequest, the request is
        // already built and is copied into the lambda.
        account = Call::Send<Account>(gatewayService, [request] { return *request; },
                                      Call::Standard<Account>(
                                          [kind](const UCenterData& data) {
                                              Account user;
                                              user.UID = Call::Text(data, "uid");
                                              user.Token = Call::Text(data, "tavren_token");
                                              user.RefreshToken = Call::Text(data, "refresh_token");
                                              // The account user is stored as soon as its tokens
                                              // arrive, before the channel login begins. If a
                                              // later step fails, this record is already in
                                              // LoginStatusManager.
                                              LoginStatusManager::Instance()->UpdateTavrenUser(user, kind);
                                              return user;
                                          },
                                          checkUnregister ? std::optional(kind) : std::nullopt));
    } catch (const AccountError&) {
        // Carrying a build error into the chain, instead of returning here, lets it pass through
        // the same logging and conversion at the end as any later failure.
        account = Call::Failed<Account>(std::current_exception());
    }
    auto gateway = gatewayService;
    auto device = deviceService;
    // The second link exchanges the account user for a game user. Gateway and device are captured
    // as copies so that the chain does not need this service to stay alive.
    auto game = Call::Chain<GameUser, Account>(account, [kind, gateway, device](const Account& user) {
        return LoginUCenterHelper::UCenterChannelLogin(user, kind, ChannelType(), gateway, device);
    });
    auto done = Call::Chain<UserPtr, GameUser>(game, [emailLogin, device](const GameUser& user) {
        // Logged when the game user arrives, thus before the real-name step below has finished.
        if (emailLogin) LoginLogHelper::Event(LoginSetp::email_login_success);
        // An absent game user is replaced by an empty record, so the real-name step receives a
        // value in either case.
        return LoginUCenterHelper::UpdateUserRealName(user.value_or(Svinner::UCenterUserPlusInfo{}), device);
    });
    // Placed last so that it catches a failure from any of the three steps. The error is logged in
    // its original form and converted afterwards; Call::Converted alone would leave no place for
    // the log entry.
    return Login::MapError<UserPtr>(done, [emailLogin](std::exception_ptr error) {
        if (emailLogin) LoginLogHelper::Event(LoginSetp::email_login_error, error);
        return Call::Convert(error);
    });
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::EmailLogin(const Text& email, const Text& password) {
    // The address is sent as "mail" on this path but as "email" in EmailRegister. The last two
    // arguments turn on the login events and the check that passes the kind to Standard.
    return SignIn(H::ucenter_login_by_email, [&] {
        return Json{{"mail", Call::Sealed(email)}, {"password", Call::Hashed(password)}, {"device_id", DeviceId()}};
    }, ImplType::Email, true, true);
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::EmailRegister(const Text& email, const Text& password, const Text& captcha) {
    // Both flags are off: a registration logs no login events and passes no kind to Standard. It
    // sends all three device facts, while EmailLogin sends just the device id.
    return SignIn(H::ucenter_register_email, [&] {
        Json body = {{"email", Call::Sealed(email)}, {"password", Call::Hashed(password)}, {"captcha", TextOrNull(captcha)}};
        const Json facts = DeviceFacts();
        for (auto& [name, value] : facts.items()) body[name] = value;
        return body;
    }, ImplType::Email, false, false);
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::PhoneLoginByCaptcha(const Text& phone, const Text& captcha) {
    // Phone sign-ins are stored under the kind Ostrel, whether by captcha or by password, so the
    // stored kind does not tell the two apart.
    return SignIn(H::ucenter_login_by_phone, [&] {
        Json body = {{"phone", Call::Sealed(phone)}, {"captcha", TextOrNull(captcha)}};
        const Json facts = DeviceFacts();
        for (auto& [name, value] : facts.items()) body[name] = value;
        return body;
    }, ImplType::Ostrel, false, true);
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::PhoneLoginByPassword(const Text& phone, const Text& password) {
    return SignIn(H::ucenter_marlosdk_account_login, [&] {
        return Json{{"phone", Call::Sealed(phone)}, {"password", Call::Hashed(password)}, {"device_id", DeviceId()}};
    }, ImplType::Ostrel, false, true);
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::TokenSignIn(const Text& uid, bool byUid) {
    Ready();
    // The token login events belong to the sign-in of the last user. Choosing a user by uid logs
    // none of the three.
    if (!byUid) LoginLogHelper::Event(LoginSetp::token_login_start);
    auto gateway = gatewayService;
    auto device = deviceService;
    // The uid is passed on just when byUid is set; otherwise nullopt stands for the last cached
    // user.
    auto refreshed = LoginUCenterHelper::RefreshToken(byUid ? uid : std::nullopt, device, gateway);
    auto game = Call::Chain<GameUser, Void>(refreshed, [uid, byUid, gateway, device](const Void&) {
        const auto& status = LoginStatusManager::Instance();
        // The refresh delivers no value, so the user is read again from the manager, by the same
        // choice of uid or last user. Reading it before the refresh would hand the earlier token
        // to the channel login.
        const auto stored = byUid ? status->GetCachedTavrenUserByUid(uid) : status->GetCachedTavrenUser();
        if (!stored || !stored->User) throw AccountError::RefreshTokenInvalid();
        // Signs in under the stored kind, so an Email user remains one after a token login.
        return LoginUCenterHelper::UCenterChannelLogin(*stored->User, stored->IType, ChannelType(), gateway, device);
    });
    auto completed = Call::Chain<UserPtr, GameUser>(game, [device](const GameUser& user) {
        return LoginUCenterHelper::UpdateUserRealName(user.value_or(Svinner::UCenterUserPlusInfo{}), device);
    });
    // Passes the user on unchanged; the step exists to log success once the real-name step is
    // done, later than SignIn logs it.
    auto reported = Login::Then<UserPtr, UserPtr>(completed, [byUid](const UserPtr& user, const AwaiterPtr<UserPtr>& awaiter) {
        if (!byUid) LoginLogHelper::Event(LoginSetp::token_login_success);
        awaiter->OnSuccess(user);
    });
    return Login::MapError<UserPtr>(reported, [byUid](std::exception_ptr error) {
        if (!byUid) LoginLogHelper::Event(LoginSetp::token_login_error, error);
        // The error is left unconverted. TokenLogin and TokenLoginByUser convert it themselves,
        // while RealName receives it in its original form.
        return error;
    });
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::TokenLogin() { return Call::Converted<UserPtr>(TokenSignIn(std::nullopt, false)); }

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::TokenLoginByUser(const Text& uid) {
    return Call::Converted<UserPtr>(TokenSignIn(uid, true));
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::RealName(const Text& name, const Text& idCard, bool) {
    // Checked before the start event, so an attempt without a signed-in user leaves no trace in
    // the login log.
    if (!LoginStatusManager::Instance()->IsTavrenUserSignIn()) return Call::Failed<UserPtr>(Call::NotSignedIn());
    LoginLogHelper::Event(LoginSetp::login_anti_start);
    auto bound = Login::AntiAddictionManager::Instance()->IdentityBing(name, idCard);
    std::weak_ptr<AccountServiceImpl> weak = weak_from_this();
    // The sign-in runs after the identity has been bound, and just if that succeeded. Signing in
    // again by token repeats the channel login and real-name step, so the returned user is built
    // after the binding.
    auto signedIn = Call::Chain<UserPtr, Void>(bound, [weak](const Void&) -> Op<UserPtr> {
        auto self = weak.lock();
        if (!self) throw System::ObjectDisposedException("AccountServiceImpl");
        LoginLogHelper::Event(LoginSetp::login_anti_start);
        // Uses the last cached user, so the token login events are logged as part of this flow
        // too.
        return self->TokenSignIn(std::nullopt, false);
    });
    // Covers both the binding and the sign-in after it, so a failed token login is logged here as
    // well as in TokenSignIn.
    return Login::MapError<UserPtr>(signedIn, [](std::exception_ptr error) {
        LoginLogHelper::Event(LoginSetp::login_anti_err, error);
        return error;
    });
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::RealNameAuthentication(const Text& name, const Text& idCard) {
    Ready();
    std::weak_ptr<AccountServiceImpl> weak = weak_from_this();
    return Call::RefreshAndRepeat<UserPtr>(
        [weak, name, idCard](bool mayRepeat) -> Op<UserPtr> {
            auto self = weak.lock();
            // Returned as a failed operation, since this function's result is what
            // RefreshAndRepeat works with; inside a Chain callback, as in RealName, the same error
            // is thrown.
            if (!self) return Call::Failed<UserPtr>(std::make_exception_ptr(System::ObjectDisposedException("AccountServiceImpl")));
            return self->RealName(name, idCard, mayRepeat);
        },
        deviceService, gatewayService);
}

AccountServiceImpl::Op<Void> AccountServiceImpl::BindRequest(const Svinner::ThirdPartUserInfo& sInfo,
                                                            const std::shared_ptr<Svinner::IUcenterSocialLoginService>& ucSocialService) {
    Ready();
    auto device = deviceService;
    // The type id is fixed at the call, whereas the device id is read when the request is built.
    // ucSocialService is dereferenced unchecked; Bind tests it before it gets here.
    const Text typeId = ucSocialService->GetSocialLoginTypeId();
    return TokenRequestVoid(H::ucenter_social_bind, Fields([sInfo, device, typeId] {
        return Json{{"social_token", TextOrNull(sInfo.Token)},
                    {"social_uid", TextOrNull(sInfo.Uid)},
                    {"device_id", TextOrNull(device->GetMarloDeviceId())},
                    {"attach", TextOrNull(sInfo.Attach)},
                    {"login_type_id", TextOrNull(typeId)}};
    }));
}

AccountServiceImpl::Op<Void> AccountServiceImpl::Bind(const Text& platform) {
    // Tested before the outside sign-in starts, so the player is not sent through a platform's
    // login when there is no account to bind it to.
    if (!LoginStatusManager::Instance()->IsTavrenUserSignIn()) return Call::Converted<Void>(Call::Failed<Void>(Call::NotSignedIn()));
    const auto login = Svmgr::NativeServiceManager::GetService<Services::ILoginService>(
        ServiceType::LoginService, Services::Types::ImplTypeName::GetImplType(platform.value_or("")));
    auto thirdPart = std::dynamic_pointer_cast<Svinner::IThirdPartLoginService>(login);
    auto social = std::dynamic_pointer_cast<Svinner::IUcenterSocialLoginService>(login);
    // The same object must offer both interfaces: one performs the outside sign-in and the other
    // names the login type for the request. A cast of a null service is null too, so an unknown
    // platform and an unsuitable one end in the same error.
    if (!thirdPart || !social)
        return Call::Converted<Void>(Call::Failed<Void>(std::make_exception_ptr(AccountError::SocialPlatformNotFound(platform))));
    std::weak_ptr<AccountServiceImpl> weak = weak_from_this();
    using PlatformUser = std::optional<Svinner::ThirdPartUserInfo>;
    // The outside sign-in's failure reaches the caller as it is.
    return Call::Chain<Void, PlatformUser>(thirdPart->LoginThirdPart(), [weak, social](const PlatformUser& info) -> Op<Void> {
        auto self = weak.lock();
        if (!self) throw System::ObjectDisposedException("AccountServiceImpl");
        // If the platform delivers no user, an empty record is used and the request still goes
        // out, which leaves the decision to the user centre.
        return self->BindRequest(info.value_or(Svinner::ThirdPartUserInfo{}), social);
    });
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::AccountLogin(const Text& name, const Text& password) {
    // Must come before Login(), which takes no arguments and works from what the bundle holds. A
    // second call replaces the name and password of the first.
    mAccountLoginBundle->UpdateArgs(name, password);
    return Call::Converted<UserPtr>(mAccountLoginBundle->Login());
}

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::AccountRegister(const Text& name, const Text& password) {
    mAccountLoginBundle->UpdateArgs(name, password);
    // Register receives the name and password directly as well, but the bundle is still updated
    // first, so a later Login() on it would use the same pair.
    return Call::Converted<UserPtr>(mAccountLoginBundle->Register(name, password));
}

// ---- not offered ----

AccountServiceImpl::Op<UserPtr> AccountServiceImpl::RegisterAccountFromEmail(const Text&, const Text&, const Text&, const Text&, const Text&) {
    // Thrown at the call itself, not delivered through an operation, so an awaiter's failure
    // callback does not see it. The three methods below behave alike.
    throw System::NotImplementedException("AccountServiceImpl.RegisterAccountFromEmail");
}

AccountServiceImpl::Op<std::optional<std::vector<std::string>>> AccountServiceImpl::GetEmailListByDeviceId(const Text&) {
    throw System::NotImplementedException("AccountServiceImpl.GetEmailListByDeviceId");
}

AccountServiceImpl::Op<bool> AccountServiceImpl::CheckEmailIsBind(const Text&) {
    throw System::NotImplementedException("AccountServiceImpl.CheckEmailIsBind");
}

AccountServiceImpl::Op<Void> AccountServiceImpl::CheckOldMailCaptcha(const Text&, const Text&) {
    throw System::NotImplementedException("AccountServiceImpl.CheckOldMailCaptcha");
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
