/*
 * Funnels the script's account requests through one shared runner. A public method picks the
 * helper that fits its callback and passes a lambda with the platform call; the helper adds the
 * neutral values and the conversion, and Run gives everything to AsyncCall. Deleting the token and
 * registering the listener run synchronously instead. Events travel the other way: the platform
 * calls the relay, the relay locks its weak pointer to the facade, and the facade passes the event
 * on towards the main thread. The stored listener is shared between registration and delivery,
 * under its own lock.
 */
#include "sdk/facades/SdkAccountService.h"

#include "sdk/facades/MainThreadRelay.h"
#include "sdk/facades/SdkOperations.h"

#include "sdk/core/CrossVoid.h"

#include <functional>
#include <tuple>
#include <utility>

namespace Marlo {

using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::IAccountService;
using Quillon::BrennSDK::Services::UserCheckInfo;
using Quillon::BrennSDK::Services::UserInfo;
using Quillon::BrennSDK::Services::UserInfoData;

// One line per operation: its label, callback shape and neutral value come
// from the shape's helper, the platform call from the lambda.
struct AccountOperations {
    // The platform call of one operation: it receives the service and returns the awaitable.
    // Erasing the lambda's type lets operations of the same shape share one instance of Run.
    template <class R>
    using Start = std::function<std::shared_ptr<IAwaitable<R>>(IAccountService&)>;

    // Selected goes through GetProvider and so follows DefaultProvider; Default asks m_Service
    // directly and ignores it.
    enum class Provider { Selected, Default };

    // Callers spell out Where and R, while Callback and Values are deduced from the arguments. The
    // type_identity_t wrappers keep convert and start out of deduction; without them a lambda, a
    // function pointer or nullptr could not be turned into the std::function here. Where must
    // agree with the callback's signature: First puts the two codes before the values, Last puts
    // them after.
    template <CodesAt Where, class R, class Callback, class Values>
    static void Run(SdkAccountService& self, const char* name, Callback callback, Values neutral,
                    std::type_identity_t<std::function<std::optional<Values>(const R&)>> convert,
                    std::type_identity_t<Start<R>> start,
                    Provider provider = Provider::Selected, std::string label = {}) {
        // An empty label falls back to the operation's name, so "TokenLogin" is labelled
        // "SdkAccountService.TokenLogin".
        AsyncCall<Where, R, Callback, Values>{
            .Label = label.empty() ? std::string("SdkAccountService.") + name : std::move(label),
            .Done = std::move(callback),
            .Neutral = std::move(neutral),
            .Convert = std::move(convert)}
            .Run([&] {
                // The lookup belongs to the start step, so a failing lookup takes the same route
                // as a platform call that fails to start. The local pointer keeps the service
                // alive while start runs.
                std::shared_ptr<IAccountService> service =
                    provider == Provider::Default ? Operations::Require(self.m_Service.Service(), IAccountService::InterfaceName)
                                                  : self.GetProvider();
                return start(*service);
            });
    }

    // For operations that report nothing but the two codes. The value tuple is empty, so there is
    // nothing to convert and the convert function stays empty.
    static void Codes(SdkAccountService& self, const char* name, SdkAccountService::CodesCallback callback,
                      Start<CrossVoid> start, Provider provider = Provider::Selected, std::string label = {}) {
        Run<CodesAt::First, CrossVoid>(self, name, std::move(callback), std::tuple<>(), nullptr, std::move(start),
                                       provider, std::move(label));
    }

    // The platform delivers a pointer to const while the script's callback takes a mutable one.
    // The cast shares ownership of the same object and copies nothing, unlike Records. The
    // optional is engaged even for a null user, so null counts as a converted value.
    static std::optional<std::tuple<SdkAccountService::User>> ReadUser(const std::shared_ptr<const UserInfo>& user) {
        // The record reaches the script unchanged, null included.
        return std::tuple<SdkAccountService::User>(std::const_pointer_cast<UserInfo>(user));
    }

    // Where is left to the caller because user results come in both orders: First fits
    // UserCallback (code, code, user) and Last fits UserFirstCallback (user, code, code). The
    // neutral user is null.
    template <CodesAt Where, class Callback>
    static void Users(SdkAccountService& self, const char* name, Callback callback,
                      Start<std::shared_ptr<const UserInfo>> start) {
        Run<Where, std::shared_ptr<const UserInfo>>(self, name, std::move(callback),
                                                    std::tuple<SdkAccountService::User>(), &ReadUser, std::move(start));
    }

    // The neutral value is false, so a script that sees false must read the codes to tell a
    // negative answer from a failure. A delivered false becomes an engaged optional holding false,
    // not an empty optional.
    static void Bools(SdkAccountService& self, const char* name, SdkAccountService::BoolFirstCallback callback,
                      Start<bool> start) {
        Run<CodesAt::Last, bool>(self, name, std::move(callback), std::tuple<bool>(false),
                                 [](const bool& value) { return std::optional<std::tuple<bool>>(value); },
                                 std::move(start));
    }

    // An optional record as the shared object the script receives (null stays null).
    template <class Record, class Callback>
    static void Records(SdkAccountService& self, const char* name, Callback callback,
                        Start<std::optional<Record>> start) {
        using Values = std::tuple<std::shared_ptr<Record>>;
        // Values() holds a null pointer, so a failure and a success without a record both show the
        // script null; the codes tell them apart.
        Run<CodesAt::Last, std::optional<Record>>(
            self, name, std::move(callback), Values(),
            [](const std::optional<Record>& record) {
                // The script gets its own copy of the record. The outer optional is engaged in
                // both cases.
                return std::optional<Values>(Values(record ? std::make_shared<Record>(*record) : nullptr));
            },
            std::move(start));
    }
};

using Ops = AccountOperations;
using Svc = IAccountService;

// Passes DefaultProvider anew on each call, so a changed value counts from the next operation on.
// Callers dereference the result without a null test and rely on Require for that.
std::shared_ptr<IAccountService> SdkAccountService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IAccountService::InterfaceName);
}

void SdkAccountService::Bind(const Text& platform, CodesCallback cb) {
    // [=] copies the optional string itself, not the reference to it, so the lambda does not
    // depend on the caller's argument; the other operations with arguments do the same. The label
    // carries the platform: "abc" gives "SdkAccountService.Bind, platform:abc", and an absent one
    // ends at the colon, though the service still receives it as absent.
    Ops::Codes(*this, "Bind", std::move(cb), [=](Svc& s) { return s.Bind(platform); }, Ops::Provider::Selected,
               "SdkAccountService.Bind, platform:" + platform.value_or(""));
}

// Calls Run directly, being the one operation with a list result. The neutral value is an empty
// list too, so the script needs the codes to tell a failure from a user without bindings.
void SdkAccountService::GetBindingList(ListCallback cb) {
    using Values = std::tuple<std::vector<std::string>>;
    // A success without a list reads as an empty one.
    Ops::Run<CodesAt::First, std::optional<std::vector<std::string>>>(
        *this, "GetBindingList", std::move(cb), Values(),
        [](const std::optional<std::vector<std::string>>& list) {
            return std::optional<Values>(Values(list.value_or(std::vector<std::string>())));
        },
        [](Svc& s) { return s.GetBindingList(); });
}

void SdkAccountService::RefreshUserToken(UserCallback cb) {
    Ops::Users<CodesAt::First>(*this, "RefreshUserToken", std::move(cb), [](Svc& s) { return s.RefreshUserToken(); });
}
// The codes come first here, while TokenLoginByUser puts the user first. Changing the callback
// type means changing the CodesAt argument with it.
void SdkAccountService::TokenLogin(UserCallback cb) {
    Ops::Users<CodesAt::First>(*this, "TokenLogin", std::move(cb), [](Svc& s) { return s.TokenLogin(); });
}
// Provider::Default makes Run bypass GetProvider. RevokeUnregisterAccount and
// UnregisterAccountWithCheck do follow DefaultProvider, so they can reach a different service than
// this call when it names another provider.
void SdkAccountService::UnregisterAccount(CodesCallback cb) {
    Ops::Codes(*this, "UnregisterAccount", std::move(cb), [](Svc& s) { return s.UnregisterAccount(); },
               Ops::Provider::Default);
}
void SdkAccountService::RevokeUnregisterAccount(CodesCallback cb) {
    Ops::Codes(*this, "RevokeUnregisterAccount", std::move(cb), [](Svc& s) { return s.RevokeUnregisterAccount(); });
}
void SdkAccountService::EmailBind(const Text& email, const Text& captcha, CodesCallback cb) {
    Ops::Codes(*this, "EmailBind", std::move(cb), [=](Svc& s) { return s.EmailBind(email, captcha); });
}
void SdkAccountService::EmailBindWithPassword(const Text& email, const Text& password, const Text& captcha,
                                              UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "EmailBindWithPassword", std::move(cb),
                              [=](Svc& s) { return s.EmailBindWithPassword(email, password, captcha); });
}
// Takes the same two values as CheckUserIdentity but answers with a user record, where that one
// answers with a bool.
void SdkAccountService::RealNameAuthentication(const Text& name, const Text& idCard, UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "RealNameAuthentication", std::move(cb),
                              [=](Svc& s) { return s.RealNameAuthentication(name, idCard); });
}
void SdkAccountService::CheckUserIdentity(const Text& name, const Text& idCard, BoolFirstCallback cb) {
    Ops::Bools(*this, "CheckUserIdentity", std::move(cb), [=](Svc& s) { return s.CheckUserIdentity(name, idCard); });
}
void SdkAccountService::TokenLoginByUser(const Text& uid, UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "TokenLoginByUser", std::move(cb), [=](Svc& s) { return s.TokenLoginByUser(uid); });
}
void SdkAccountService::PhoneBind(const Text& phone, const Text& captcha, CodesCallback cb) {
    Ops::Codes(*this, "PhoneBind", std::move(cb), [=](Svc& s) { return s.PhoneBind(phone, captcha); });
}
// Unlike UnregisterAccount, this leaves the provider argument at Selected.
void SdkAccountService::UnregisterAccountWithCheck(const Text& realName, const Text& idCard, CodesCallback cb) {
    Ops::Codes(*this, "UnregisterAccountWithCheck", std::move(cb),
               [=](Svc& s) { return s.UnregisterAccountWithCheck(realName, idCard); });
}
void SdkAccountService::AccountLogin(const Text& name, const Text& password, UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "AccountLogin", std::move(cb), [=](Svc& s) { return s.AccountLogin(name, password); });
}
void SdkAccountService::AccountRegister(const Text& name, const Text& password, UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "AccountRegister", std::move(cb),
                              [=](Svc& s) { return s.AccountRegister(name, password); });
}
void SdkAccountService::EmailLogin(const Text& email, const Text& password, UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "EmailLogin", std::move(cb), [=](Svc& s) { return s.EmailLogin(email, password); });
}
// The texts share one type, so the compiler cannot notice two of them swapped. Keep the order the
// same in the signature and in the platform call.
void SdkAccountService::EmailRegister(const Text& email, const Text& password, const Text& captcha,
                                      UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "EmailRegister", std::move(cb),
                              [=](Svc& s) { return s.EmailRegister(email, password, captcha); });
}
// The type goes to the platform as given, with no range check here; the other captcha operations
// that take a type do likewise.
void SdkAccountService::GetCaptchaFromPhone(const Text& phone, int type, CodesCallback cb) {
    Ops::Codes(*this, "GetCaptchaFromPhone", std::move(cb), [=](Svc& s) { return s.GetCaptchaFromPhone(phone, type); });
}
void SdkAccountService::GetCaptchaFromEmail(const Text& email, int type, CodesCallback cb) {
    Ops::Codes(*this, "GetCaptchaFromEmail", std::move(cb), [=](Svc& s) { return s.GetCaptchaFromEmail(email, type); });
}
// Answers with a UserCheckInfo record, or null, whereas the e-mail counterpart answers with a
// plain bool. The two callbacks are not interchangeable.
void SdkAccountService::CheckPhoneRegisteredOrBound(const Text& phone, CheckFirstCallback cb) {
    Ops::Records<UserCheckInfo>(*this, "CheckPhoneRegisteredOrBound", std::move(cb),
                                [=](Svc& s) { return s.CheckPhoneRegisteredOrBound(phone); });
}
void SdkAccountService::CheckEmailRegisteredOrBound(const Text& email, BoolFirstCallback cb) {
    Ops::Bools(*this, "CheckEmailRegisteredOrBound", std::move(cb),
               [=](Svc& s) { return s.CheckEmailRegisteredOrBound(email); });
}
void SdkAccountService::CheckCaptchaByPhone(const Text& phone, const Text& captcha, int type, CodesCallback cb) {
    Ops::Codes(*this, "CheckCaptchaByPhone", std::move(cb),
               [=](Svc& s) { return s.CheckCaptchaByPhone(phone, captcha, type); });
}
void SdkAccountService::CheckCaptchaByEmail(const Text& email, const Text& captcha, int type, CodesCallback cb) {
    Ops::Codes(*this, "CheckCaptchaByEmail", std::move(cb),
               [=](Svc& s) { return s.CheckCaptchaByEmail(email, captcha, type); });
}
// Only the captcha and the type are sent; the caller supplies no phone number, unlike
// CheckCaptchaByPhone.
void SdkAccountService::CheckPhoneCaptchaByToken(const Text& captcha, int type, CodesCallback cb) {
    Ops::Codes(*this, "CheckPhoneCaptchaByToken", std::move(cb),
               [=](Svc& s) { return s.CheckPhoneCaptchaByToken(captcha, type); });
}
void SdkAccountService::CheckEmailCaptchaByToken(const Text& captcha, int type, CodesCallback cb) {
    Ops::Codes(*this, "CheckEmailCaptchaByToken", std::move(cb),
               [=](Svc& s) { return s.CheckEmailCaptchaByToken(captcha, type); });
}
void SdkAccountService::GetCaptchaFromPhoneByToken(int type, CodesCallback cb) {
    Ops::Codes(*this, "GetCaptchaFromPhoneByToken", std::move(cb),
               [=](Svc& s) { return s.GetCaptchaFromPhoneByToken(type); });
}
void SdkAccountService::GetCaptchaFromEmailByToken(int type, CodesCallback cb) {
    Ops::Codes(*this, "GetCaptchaFromEmailByToken", std::move(cb),
               [=](Svc& s) { return s.GetCaptchaFromEmailByToken(type); });
}
// Takes no type, unlike CheckPhoneCaptchaByToken.
void SdkAccountService::CheckOldPhoneCaptchaByToken(const Text& captcha, CodesCallback cb) {
    Ops::Codes(*this, "CheckOldPhoneCaptchaByToken", std::move(cb),
               [=](Svc& s) { return s.CheckOldPhoneCaptchaByToken(captcha); });
}
void SdkAccountService::CheckOldEmailCaptchaByToken(const Text& captcha, CodesCallback cb) {
    Ops::Codes(*this, "CheckOldEmailCaptchaByToken", std::move(cb),
               [=](Svc& s) { return s.CheckOldEmailCaptchaByToken(captcha); });
}
// Needs two captchas in one request: captcha comes right after the phone and oldPhoneCaptcha comes
// last. ChangeBindEmailByToken keeps the same order.
void SdkAccountService::ChangeBindPhoneByToken(const Text& phone, const Text& captcha, const Text& oldPhoneCaptcha,
                                               CodesCallback cb) {
    Ops::Codes(*this, "ChangeBindPhoneByToken", std::move(cb),
               [=](Svc& s) { return s.ChangeBindPhoneByToken(phone, captcha, oldPhoneCaptcha); });
}
void SdkAccountService::ChangeBindEmailByToken(const Text& email, const Text& captcha, const Text& oldEmailCaptcha,
                                               CodesCallback cb) {
    Ops::Codes(*this, "ChangeBindEmailByToken", std::move(cb),
               [=](Svc& s) { return s.ChangeBindEmailByToken(email, captcha, oldEmailCaptcha); });
}
void SdkAccountService::PhoneLoginByCaptcha(const Text& phone, const Text& captcha, UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "PhoneLoginByCaptcha", std::move(cb),
                              [=](Svc& s) { return s.PhoneLoginByCaptcha(phone, captcha); });
}
void SdkAccountService::PhoneLoginByPassword(const Text& phone, const Text& password, UserFirstCallback cb) {
    Ops::Users<CodesAt::Last>(*this, "PhoneLoginByPassword", std::move(cb),
                              [=](Svc& s) { return s.PhoneLoginByPassword(phone, password); });
}
void SdkAccountService::ResetPasswordByToken(const Text& password, CodesCallback cb) {
    Ops::Codes(*this, "ResetPasswordByToken", std::move(cb), [=](Svc& s) { return s.ResetPasswordByToken(password); });
}
// Takes no phone number despite its e-mail counterpart taking an address, so the password is the
// first argument here and the second one there.
void SdkAccountService::ResetPasswordByPhone(const Text& password, const Text& captcha, CodesCallback cb) {
    Ops::Codes(*this, "ResetPasswordByPhone", std::move(cb),
               [=](Svc& s) { return s.ResetPasswordByPhone(password, captcha); });
}
void SdkAccountService::ResetPasswordByEmail(const Text& email, const Text& password, const Text& captcha,
                                             CodesCallback cb) {
    Ops::Codes(*this, "ResetPasswordByEmail", std::move(cb),
               [=](Svc& s) { return s.ResetPasswordByEmail(email, password, captcha); });
}
// Here the phone number is passed explicitly and comes first, ahead of the password and the
// captcha.
void SdkAccountService::ResetPasswordWhenForgetByPhone(const Text& phone, const Text& password, const Text& captcha,
                                                       CodesCallback cb) {
    Ops::Codes(*this, "ResetPasswordWhenForgetByPhone", std::move(cb),
               [=](Svc& s) { return s.ResetPasswordWhenForgetByPhone(phone, password, captcha); });
}
void SdkAccountService::ResetPasswordWhenForgetByEmail(const Text& email, const Text& password, const Text& captcha,
                                                       CodesCallback cb) {
    Ops::Codes(*this, "ResetPasswordWhenForgetByEmail", std::move(cb),
               [=](Svc& s) { return s.ResetPasswordWhenForgetByEmail(email, password, captcha); });
}
// Delivers a copied UserInfoData through Records, not the shared UserInfo that the sign-in
// operations pass on.
void SdkAccountService::QueryUserInfo(DataFirstCallback cb) {
    Ops::Records<UserInfoData>(*this, "QueryUserInfo", std::move(cb), [](Svc& s) { return s.QueryUserInfo(); });
}

// There is no callback, so the script is not told the outcome. GetProvider runs inside the lambda
// to keep a failing lookup within SyncVoid as well.
void SdkAccountService::DeleteToken() {
    Operations::SyncVoid("SdkAccountService.DeleteToken", [&] { GetProvider()->DeleteToken(); });
}

void SdkAccountService::RegisterAccountEventListener(EventCallback callback) {
    {
        // The callback is stored before the platform hears of the relay, so an event raised during
        // registration already finds it. The inner block releases the lock before the platform
        // call: an event delivered at once on this thread would otherwise block on the same mutex
        // in OnAccountEvent. If registration fails, the new callback stays stored.
        std::lock_guard<std::mutex> guard(m_ListenerLock);
        _accountEventCallback = std::move(callback);
    }
    Operations::SyncVoid("SdkAccountService.RegisterAccountEventListener",
                         [&] { GetProvider()->RegisterAccountEventListener(Relay()); });
}

namespace {

// Stands between the platform and the facade as the registered listener, and holds no listener or
// event state of its own.
class WeakAccountEventRelay : public Quillon::BrennSDK::Services::IAccountEventListener {
public:
    explicit WeakAccountEventRelay(std::weak_ptr<SdkAccountService> facade) : m_Facade(std::move(facade)) {}
    void OnAccountEvent(Quillon::BrennSDK::Services::AccountEventType type, const nlohmann::ordered_json& payload) override {
        // lock() yields an owning pointer for the length of the call, so the facade cannot be
        // destroyed in the middle of handling an event, even if its other owners let go on another
        // thread.
        if (const std::shared_ptr<SdkAccountService> facade = m_Facade.lock()) facade->OnAccountEvent(type, payload);
    }

private:
    std::weak_ptr<SdkAccountService> m_Facade;
};

} // namespace

// Built on first use rather than in a constructor, because weak_from_this is still empty while the
// facade is being constructed.
std::shared_ptr<Quillon::BrennSDK::Services::IAccountEventListener> SdkAccountService::Relay() {
    if (!m_Relay) {
        // weak_from_this returns an empty pointer instead of throwing, hence the explicit test.
        // The throw leaves m_Relay null, so a later registration tries again.
        std::weak_ptr<SdkAccountService> self = weak_from_this();
        // A facade no shared_ptr owns could never be reached by an event.
        if (self.expired()) throw std::bad_weak_ptr();
        m_Relay = std::make_shared<WeakAccountEventRelay>(std::move(self));
    }
    return m_Relay;
}

void SdkAccountService::OnAccountEvent(Quillon::BrennSDK::Services::AccountEventType type,
                                       const nlohmann::ordered_json& payload) {
    // The listener is copied under the lock and called after its release. On the main thread it
    // runs at once, and a listener that registers another one would otherwise wait for a mutex its
    // own thread holds. The copy also keeps the running callback intact when it is replaced
    // meanwhile.
    EventCallback listener;
    {
        std::lock_guard<std::mutex> guard(m_ListenerLock);
        listener = _accountEventCallback;
    }
    // The script's callback takes a plain int, so the event type is passed as its number. The
    // payload is copied because a posted call can run after the platform's reference has ended.
    MainThreadRelay::Call(listener, static_cast<int>(type), nlohmann::ordered_json(payload));
}

} // namespace Marlo
