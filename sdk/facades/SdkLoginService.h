#pragma once
// Marlo.SdkLoginService: sign-in and sign-out with a named login provider
// (null or "" for the default one) and the listener through which the
// platform reports account switches and log-outs.
//
// A successful sign-in sets the telemetry channel id (ReportManager's
// ChannelId) before the script's callback runs, on the main thread: the
// third-party uid of a user-centre record's attach when it has one, else the
// user's UID; an attach that is no JSON object clears it. Its debug lines
// leave out token values and the attach's values.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/records/AccessToken.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/IUserStateListener.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkLoginService : public ISdkService {
public:
    static constexpr const char* kLoginInfoLog = "login info::";
    static constexpr const char* kAttachLog = "attach::";
    static constexpr const char* kThirdUidMember = "third_uid";

    using Text = std::optional<std::string>;
    using User = std::shared_ptr<Quillon::BrennSDK::Services::UserInfo>;
    // (code, subCode, user)
    using LoginCallback = System::Action<int, int, User>;
    using SwitchAccountCallback = System::Action<std::shared_ptr<Quillon::BrennSDK::Services::AccessToken>>;
    using LogoutCallback = System::Action<int>;

    void Login(const Text& provider, LoginCallback callback);
    void Logout(const Text& provider);
    // Ends the registration before, then registers a new listener.
    void RegisterStateListener(const Text& provider, SwitchAccountCallback switchAcountCall, LogoutCallback logoutCall);

    // The channel id a signed-in record gives (see above).
    static std::optional<std::string> ChannelIdOf(const Quillon::BrennSDK::Services::UserInfo& user);
    // The record as JSON for the debug line: token values left out, the
    // attach by its member names.
    static std::string LoginInfoText(const Quillon::BrennSDK::Services::UserInfo& user);

protected:
    class UserStateListener : public Quillon::BrennSDK::Services::IUserStateListener,
                              public std::enable_shared_from_this<UserStateListener> {
    public:
        const System::Action<>& CancelListener() const { return m_CancelListener; }
        void set_CancelListener(System::Action<> value) { m_CancelListener = std::move(value); }
        void set_LogoutCall(LogoutCallback value) { m_LogoutCall = std::move(value); }
        void set_SwitchAcountCall(SwitchAccountCallback value) { m_SwitchAcountCall = std::move(value); }
        const Text& Provider() const { return m_Provider; }
        void set_Provider(Text value) { m_Provider = std::move(value); }

        // Both post to the main-thread queue; the callback set when the
        // action runs is called.
        void onLogin(const std::optional<Quillon::BrennSDK::Services::AccessToken>& token) override;
        void onLogout(int32_t type) override;

    private:
        System::Action<> m_CancelListener;
        LogoutCallback m_LogoutCall;
        SwitchAccountCallback m_SwitchAcountCall;
        Text m_Provider;
    };

    SdkService<Quillon::BrennSDK::Services::ILoginService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::ILoginService> ServiceOf(const Text& provider);

    std::shared_ptr<UserStateListener> m_StateListener;
    SdkService<Quillon::BrennSDK::Services::ILoginService> m_Service;
};

} // namespace Marlo
