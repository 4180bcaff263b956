#pragma once
// The in-process account service: bindings, sign-ins by e-mail, phone,
// token and account name, captchas, password changes, real-name and
// identity checks, unregistering, the profile, all through the user
// centre. Requests that carry the signed-in token take it at the call and
// build their body on every await; the others build it at the call. A
// 342 answer renews the token and repeats the operation once. All sign-in
// state lives in LoginStatusManager. Main thread only.

#include "sdk/core/records/ThirdPartUserInfo.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IAccountEventListener.h"
#include "sdk/core/services/IAccountService.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/core/services/IPackageInnerService.h"
#include "sdk/core/services/IUcenterSocialLoginService.h"
#include "sdk/inprocess/account/UserCentreCall.h"
#include "sdk/inprocess/login/AccountLoginBundle.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

class AccountServiceImpl : public Services::IAccountService,
                           public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle,
                           public std::enable_shared_from_this<AccountServiceImpl> {
public:
    static constexpr const char* ClassName = "AccountServiceImpl";

    using Void = Brenn::Base::Boxed::CrossVoid;
    using UserPtr = std::shared_ptr<const Services::UserInfo>;
    using Text = std::optional<std::string>;
    template <class T>
    using Op = Login::AwaitablePtr<T>;

    AccountServiceImpl();

    Op<std::optional<std::vector<std::string>>> GetBindingList() override;
    Op<Void> Bind(const Text& platform) override;
    Op<Void> EmailBind(const Text& email, const Text& captcha) override;
    Op<UserPtr> EmailBindWithPassword(const Text& email, const Text& password, const Text& captcha) override;
    Op<UserPtr> TokenLogin() override;
    Op<UserPtr> RefreshUserToken() override;
    Op<Void> UnregisterAccount() override;
    Op<Void> RevokeUnregisterAccount() override;
    void DeleteToken() override {}
    Op<UserPtr> RealNameAuthentication(const Text& name, const Text& idCard) override;
    Op<bool> CheckUserIdentity(const Text& name, const Text& idCard) override;
    void RegisterAccountEventListener(const std::shared_ptr<Services::IAccountEventListener>& listener) override { mListener = listener; }
    Op<UserPtr> TokenLoginByUser(const Text& uid) override;
    Op<Void> PhoneBind(const Text& phone, const Text& captcha) override;
    Op<Void> UnregisterAccountWithCheck(const Text& realName, const Text& idCard) override;
    Op<UserPtr> AccountLogin(const Text& name, const Text& password) override;
    Op<UserPtr> AccountRegister(const Text& name, const Text& password) override;
    Op<UserPtr> EmailLogin(const Text& email, const Text& password) override;
    Op<Void> AccountBindEmail(const Text& email, const Text& captcha) override;
    Op<UserPtr> EmailRegister(const Text& email, const Text& password, const Text& captcha) override;
    // Not offered: System::NotImplementedException at the call.
    Op<UserPtr> RegisterAccountFromEmail(const Text& email, const Text& captcha, const Text& password, const Text& name,
                                         const Text& idCard) override;
    Op<Void> GetCaptchaFromPhone(const Text& phone, int32_t type) override;
    Op<Void> GetCaptchaFromEmail(const Text& email, int32_t type) override;
    Op<std::optional<Services::UserCheckInfo>> CheckPhoneRegisteredOrBound(const Text& phone) override;
    Op<bool> CheckEmailRegisteredOrBound(const Text& email) override;
    Op<Void> CheckCaptchaByPhone(const Text& phone, const Text& captcha, int32_t type) override;
    Op<Void> CheckCaptchaByEmail(const Text& email, const Text& captcha, int32_t type) override;
    Op<Void> CheckPhoneCaptchaByToken(const Text& captcha, int32_t type) override;
    Op<Void> CheckEmailCaptchaByToken(const Text& captcha, int32_t type) override;
    Op<Void> GetCaptchaFromPhoneByToken(int32_t type) override;
    Op<Void> GetCaptchaFromEmailByToken(int32_t type) override;
    Op<Void> CheckOldPhoneCaptchaByToken(const Text& captcha) override;
    Op<Void> CheckOldEmailCaptchaByToken(const Text& captcha) override;
    Op<Void> ChangeBindPhoneByToken(const Text& phone, const Text& captcha, const Text& oldPhoneCaptcha) override;
    Op<Void> ChangeBindEmailByToken(const Text& email, const Text& captcha, const Text& oldEmailCaptcha) override;
    Op<UserPtr> PhoneLoginByCaptcha(const Text& phone, const Text& captcha) override;
    Op<UserPtr> PhoneLoginByPassword(const Text& phone, const Text& password) override;
    Op<Void> ResetPasswordByToken(const Text& password) override;
    Op<Void> ResetPasswordByPhone(const Text& password, const Text& captcha) override;
    Op<Void> ResetPasswordByEmail(const Text& email, const Text& password, const Text& captcha) override;
    Op<Void> ResetPasswordWhenForgetByPhone(const Text& phone, const Text& password, const Text& captcha) override;
    Op<Void> ResetPasswordWhenForgetByEmail(const Text& email, const Text& password, const Text& captcha) override;
    // Not offered: System::NotImplementedException at the call.
    Op<std::optional<std::vector<std::string>>> GetEmailListByDeviceId(const Text& deviceId) override;
    Op<bool> CheckEmailIsBind(const Text& email) override;
    Op<Void> CheckOldMailCaptcha(const Text& email, const Text& captcha) override;
    Op<std::optional<Services::UserInfoData>> QueryUserInfo() override;

    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

private:
    // A token-carrying request whose 342 renews and repeats: `fields` gives
    // the members after "tavren_token" on every await.
    template <class R>
    Op<R> TokenRequestWithRefresh(const char* httpPath, std::function<Json()> fields, UserCentreCall::Reader<R> read);
    Op<Void> TokenRequestVoid(const char* httpPath, std::function<Json()> fields);
    // A request without the token, its body built now (a field that cannot
    // be encrypted fails the result); every error converted.
    template <class R>
    Op<R> PlainRequest(const char* httpPath, const std::function<Json()>& body, UserCentreCall::Reader<R> read);
    Op<UserPtr> SignIn(const char* httpPath, const std::function<Json()>& body, Services::Types::ImplType kind, bool emailLogin,
                       bool checkUnregister);
    // The token sign-in without the conversion (the real-name flow converts).
    Op<UserPtr> TokenSignIn(const Text& uid, bool byUid);
    Op<UserPtr> RealName(const Text& name, const Text& idCard, bool mayRepeat);
    Op<Void> BindRequest(const Svinner::ThirdPartUserInfo& sInfo, const std::shared_ptr<Svinner::IUcenterSocialLoginService>& ucSocialService);
    Op<Void> CommonResetPasswordByEmail(const Text& token, const Text& email, const Text& password, const Text& captcha);
    // Fetches a service start has not (yet) fetched.
    void Ready();
    Json DeviceId() const;
    Json DeviceFacts() const;

    std::shared_ptr<Services::IGatewayService> gatewayService;
    std::shared_ptr<Services::IDeviceService> deviceService;
    std::shared_ptr<Services::IAccountEventListener> mListener;
    std::shared_ptr<Svinner::IPackageInnerService> packageInnerService;
    std::shared_ptr<Login::AccountLoginBundle> mAccountLoginBundle;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
