#pragma once
// Marlo.SdkAccountService: the platform's account service (IAccountService)
// for the Lua game: bindings, sign-in and registration by name, e-mail or
// phone, captchas, password resets, real names, unregistration, the user's
// profile and account events. Every operation but UnregisterAccount uses
// provider selection over DefaultProvider; UnregisterAccount always goes to
// the default provider's service.
//
// The facade is the platform's account-event listener: OnAccountEvent calls
// the script's listener on the main thread (at once there, posted from any
// other thread, the event copied). The platform is handed a relay that
// reaches the facade weakly, since the facade holds the platform's service:
// events after the facade is gone are dropped.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/records/UserCheckInfo.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/records/UserInfoData.h"
#include "sdk/core/services/IAccountEventListener.h"
#include "sdk/core/services/IAccountService.h"

#include "kiln/base/Delegate.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkAccountService : public ISdkService,
                          public Quillon::BrennSDK::Services::IAccountEventListener,
                          public std::enable_shared_from_this<SdkAccountService> {
public:
    static inline std::optional<std::string> DefaultProvider;

    using Text = std::optional<std::string>;
    using User = std::shared_ptr<Quillon::BrennSDK::Services::UserInfo>;
    using CodesCallback = System::Action<int, int>;
    using ListCallback = System::Action<int, int, std::vector<std::string>>;
    using UserCallback = System::Action<int, int, User>;
    using UserFirstCallback = System::Action<User, int, int>;
    using BoolFirstCallback = System::Action<bool, int, int>;
    using CheckFirstCallback = System::Action<std::shared_ptr<Quillon::BrennSDK::Services::UserCheckInfo>, int, int>;
    using DataFirstCallback = System::Action<std::shared_ptr<Quillon::BrennSDK::Services::UserInfoData>, int, int>;
    // (event type, payload)
    using EventCallback = System::Action<int, nlohmann::ordered_json>;

    void Bind(const Text& platform, CodesCallback callback);
    void GetBindingList(ListCallback callback);
    void RefreshUserToken(UserCallback callback);
    void TokenLogin(UserCallback callback);
    void UnregisterAccount(CodesCallback callback);
    void RevokeUnregisterAccount(CodesCallback callback);
    void EmailBind(const Text& email, const Text& captcha, CodesCallback callback);
    void EmailBindWithPassword(const Text& email, const Text& password, const Text& captcha, UserFirstCallback callback);
    void RealNameAuthentication(const Text& name, const Text& idCard, UserFirstCallback callback);
    void CheckUserIdentity(const Text& name, const Text& idCard, BoolFirstCallback callback);
    void TokenLoginByUser(const Text& uid, UserFirstCallback callback);
    void PhoneBind(const Text& phone, const Text& captcha, CodesCallback callback);
    void UnregisterAccountWithCheck(const Text& realName, const Text& idCard, CodesCallback callback);
    void AccountLogin(const Text& name, const Text& password, UserFirstCallback callback);
    void AccountRegister(const Text& name, const Text& password, UserFirstCallback callback);
    void EmailLogin(const Text& email, const Text& password, UserFirstCallback callback);
    void EmailRegister(const Text& email, const Text& password, const Text& captcha, UserFirstCallback callback);
    void GetCaptchaFromPhone(const Text& phone, int type, CodesCallback callback);
    void GetCaptchaFromEmail(const Text& email, int type, CodesCallback callback);
    void CheckPhoneRegisteredOrBound(const Text& phone, CheckFirstCallback callback);
    void CheckEmailRegisteredOrBound(const Text& email, BoolFirstCallback callback);
    void CheckCaptchaByPhone(const Text& phone, const Text& captcha, int type, CodesCallback callback);
    void CheckCaptchaByEmail(const Text& email, const Text& captcha, int type, CodesCallback callback);
    void CheckPhoneCaptchaByToken(const Text& captcha, int type, CodesCallback callback);
    void CheckEmailCaptchaByToken(const Text& captcha, int type, CodesCallback callback);
    void GetCaptchaFromPhoneByToken(int type, CodesCallback callback);
    void GetCaptchaFromEmailByToken(int type, CodesCallback callback);
    void CheckOldPhoneCaptchaByToken(const Text& captcha, CodesCallback callback);
    void CheckOldEmailCaptchaByToken(const Text& captcha, CodesCallback callback);
    void ChangeBindPhoneByToken(const Text& phone, const Text& captcha, const Text& oldPhoneCaptcha,
                                CodesCallback callback);
    void ChangeBindEmailByToken(const Text& email, const Text& captcha, const Text& oldEmailCaptcha,
                                CodesCallback callback);
    void PhoneLoginByCaptcha(const Text& phone, const Text& captcha, UserFirstCallback callback);
    void PhoneLoginByPassword(const Text& phone, const Text& password, UserFirstCallback callback);
    void ResetPasswordByToken(const Text& password, CodesCallback callback);
    void ResetPasswordByPhone(const Text& password, const Text& captcha, CodesCallback callback);
    void ResetPasswordByEmail(const Text& email, const Text& password, const Text& captcha, CodesCallback callback);
    void ResetPasswordWhenForgetByPhone(const Text& phone, const Text& password, const Text& captcha,
                                        CodesCallback callback);
    void ResetPasswordWhenForgetByEmail(const Text& email, const Text& password, const Text& captcha,
                                        CodesCallback callback);
    void QueryUserInfo(DataFirstCallback callback);

    void DeleteToken();
    // Keeps `callback` (replacing the one before) and hands the platform the
    // facade's relay (always the same object) as its account-event listener.
    void RegisterAccountEventListener(EventCallback callback);
    void OnAccountEvent(Quillon::BrennSDK::Services::AccountEventType type,
                        const nlohmann::ordered_json& payload) override;

protected:
    SdkService<Quillon::BrennSDK::Services::IAccountService>& Service() { return m_Service; }

private:
    friend struct AccountOperations;

    std::shared_ptr<Quillon::BrennSDK::Services::IAccountService> GetProvider();
    std::shared_ptr<Quillon::BrennSDK::Services::IAccountEventListener> Relay();

    SdkService<Quillon::BrennSDK::Services::IAccountService> m_Service;
    // Read by whatever thread delivers an event.
    std::mutex m_ListenerLock;
    EventCallback _accountEventCallback;
    std::shared_ptr<Quillon::BrennSDK::Services::IAccountEventListener> m_Relay;
};

} // namespace Marlo
