/*
 * Supplies the recording base and the package, device, login and account fakes. A facade call
 * reaches an override, which notes its name through Called and then returns a fixed value, a field
 * the test can change, or a Pending the test answers. That gives two separate ways to fail:
 * setting fail throws at the start of the call, while Pending::Fail reports an error after the
 * call has returned. Text and TextList are optionals, so null and empty stay different. Arguments
 * are kept just where an override stores them.
 */
#pragma once
// Platform services the facade tests script. Every call is recorded by
// name; `fail` makes every synchronous call (and every start) throw it.

#include "FacadeTestSupport.h"

#include "sdk/core/CrossBool.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/services/IAccountService.h"
#include "sdk/core/services/IAuthenticateService.h"
#include "sdk/core/services/IChannelService.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/IPackageService.h"
#include "sdk/core/services/IProtocolService.h"
#include "sdk/core/services/IUtilityService.h"

#include <optional>
#include <string>
#include <vector>

namespace FacadeTests {

using Brenn::Base::Boxed::CrossBool;
using Brenn::Base::Boxed::CrossVoid;
namespace Services = Quillon::BrennSDK::Services;
using Text = std::optional<std::string>;
using TextList = std::optional<std::vector<std::string>>;
using UserPtr = std::shared_ptr<const Services::UserInfo>;

// Base that gives a fake its call log and its failure switch. Both are public, so a test reads and
// sets them directly on the fake.
class Recorded {
public:
    // In call order with repeats kept, so a test can compare the whole sequence. There is no lock,
    // so calls and reads must not overlap between threads.
    std::vector<std::string> calls;
    // Stays set until the test clears it to null, so it affects each later call that goes through
    // Called, not just the next.
    std::exception_ptr fail;

protected:
    void Called(const char* name) {
        // The name is stored before the throw, so a failed call is still visible. Overrides run
        // this first; their own storing and returning is then skipped on failure.
        calls.push_back(name);
        if (fail) std::rethrow_exception(fail);
    }
};

// Defines an override without arguments that records its own name, taken from #Name, and returns
// Value. Value is evaluated on each call, so naming a field returns whatever the test last put in
// it. A type with a top-level comma, such as a map, would be split into two macro arguments and
// needs an alias.
#define FAKE_VALUE(Type, Name, Value)                                                                      \
    Type Name() override {                                                                                 \
        Called(#Name);                                                                                     \
        return Value;                                                                                      \
    }

// Package information and SDK startup. Most answers are fixed; the application key and the event
// payload can be changed by the test.
class FakePackageService : public Services::IPackageService, public Recorded {
public:
    // Shared by the three ways to initialize, so a test that answers it need not know which one
    // the facade chose; calls shows that.
    std::shared_ptr<Pending<CrossVoid>> initialize = std::make_shared<Pending<CrossVoid>>();
    // One entry per call that did not throw, nulls included, so repeated settings can be counted.
    std::vector<Text> logEnvs;
    // Written by SetEventPayload and read back by GetEventPayload. A test may also fill it
    // directly.
    std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload> payload;
    // Evaluated at each GetAppKey call; a test can set it to null to see how the facade copes
    // without a key.
    Text appKey = "app-key";

    TextList GetServiceProviders(const Text&) override {
        Called("GetServiceProviders");
        // The same two names for any service asked about, in a fixed order that tests can compare.
        return std::vector<std::string>{"a", "b"};
    }
    bool IsServiceExists(const Text&, const Text&) override {
        Called("IsServiceExists");
        // True for any service and provider. It does not consult FakeServiceManager, so it can be
        // true for a service that a lookup would not find.
        return true;
    }
    FAKE_VALUE(Text, GetGameId, "game")
    std::shared_ptr<IAwaitable<CrossVoid>> InitializeSDK() override {
        Called("InitializeSDK");
        return initialize;
    }
    // The migration arguments are dropped here and in the next overload; a test can check which
    // overload was reached, not what it was given.
    std::shared_ptr<IAwaitable<CrossVoid>> InitializeSDKWithMigrate(const Text&) override {
        Called("InitializeSDKWithMigrate");
        return initialize;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> InitializeSDKWithMigrate2(const Text&, const Text&) override {
        Called("InitializeSDKWithMigrate2");
        return initialize;
    }
    void SetEngineLanguage(const Text&) override { Called("SetEngineLanguage"); }
    void SetGDPRPermission(bool) override { Called("SetGDPRPermission"); }
    FAKE_VALUE(Text, GetRetailId, "retail")
    FAKE_VALUE(Text, GetAppKey, appKey)
    FAKE_VALUE(bool, ProvideExitUI, true)
    FAKE_VALUE(Text, GetPayload, "payload")
    FAKE_VALUE(Text, GetSdkVersion, "1.0")
    FAKE_VALUE(bool, IsDebug, true)
    void SetLogEnv(const Text& env) override {
        Called("SetLogEnv");
        logEnvs.push_back(env);
    }
    void SetEventPayload(const std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>& p) override {
        Called("SetEventPayload");
        payload = p;
    }
    std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload> GetEventPayload() override {
        // Does not go through Called, so reading the payload leaves no entry in calls and does not
        // throw when fail is set.
        return payload;
    }
    // Records the call and leaves payload as it is; a test sees the cleaning in calls, not through
    // GetEventPayload.
    void CleanEventPayload() override { Called("CleanEventPayload"); }
    FAKE_VALUE(Text, GetPackageConfig, "{}")
};

// Device queries mostly answer with constants that a test can recognise in the facade's result.
// Fields replace the constants where a test needs other values, and callbacks are stored for the
// test to run.
class FakeDeviceService : public Services::IDeviceService, public Recorded {
public:
    // Type and system name are fields so that one test can act as different devices; the change
    // shows at the next query.
    Text deviceType = "Pixel";
    Text deviceOs = "Android";
    // Null by default, so without setup the facade gets no memory record; fill it in to test the
    // normal path.
    std::optional<Services::MarloMemory> memory;
    // Null by default as well, which stands for a platform that reports no safe area.
    std::optional<Services::SafeRectArea> safeArea;
    // Carries a plain bool, unlike the permission callback below, which passes a CrossBool.
    std::shared_ptr<Pending<bool>> muted = std::make_shared<Pending<bool>>();
    std::shared_ptr<Pending<int32_t>> iosPermission = std::make_shared<Pending<int32_t>>();
    System::Action<int32_t> idfaListener;
    // Set by RequestPermission and not called by the fake: the test grants or refuses by running
    // it.
    System::Action<CrossBool> permissionListener;
    // GetAaid and GetOaid both store their callback here, so the later call replaces the earlier
    // one. Run the callback of one before requesting the other.
    System::Action<Text> oaidListener;
    // Keeps the latest monitor. The test raises a memory warning by calling it.
    System::Action<> memoryMonitor;
    // The list from the latest IsPermissionGranted or RequestPermission call. If a facade checks
    // before it requests, the request's list is what remains.
    std::optional<std::vector<std::string>> askedPermissions;

    void HideBar() override { Called("HideBar"); }
    FAKE_VALUE(Text, GetMarloDeviceId, "device-1")
    FAKE_VALUE(Text, GetDeviceType, deviceType)
    FAKE_VALUE(Text, GetDeviceOs, deviceOs)
    FAKE_VALUE(Text, GetOsVersion, "14")
    FAKE_VALUE(Text, GetNetworkType, "NETWORK_WIFI")
    FAKE_VALUE(Text, GetDeviceLanguage, "en")
    FAKE_VALUE(Text, GetDeviceLanguageCode, "en")
    bool IsStorageEnough(int64_t) override {
        Called("IsStorageEnough");
        // False for any size, in contrast to the true that the other yes-or-no queries here
        // return.
        return false;
    }
    FAKE_VALUE(bool, IsNotchScreen, true)
    void CopyClipboard(const Text&) override { Called("CopyClipboard"); }
    FAKE_VALUE(Text, PasteClipboard, "clip")
    FAKE_VALUE(std::optional<Services::MarloMemory>, GetCurrentMemory, memory)
    void SetMemoryWarningMonitor(const System::Action<>& monitor) override {
        Called("SetMemoryWarningMonitor");
        memoryMonitor = monitor;
    }
    // Only recorded, so the test process keeps running and can check that the facade asked for the
    // exit.
    void Exit() override { Called("Exit"); }
    FAKE_VALUE(int64_t, GetCPUMaxFrequency, 1)
    FAKE_VALUE(int64_t, GetCPUMinFrequency, 1)
    FAKE_VALUE(Text, GetNetworkCode, "46000")
    bool IsPermissionGranted(const TextList& permissions) override {
        Called("IsPermissionGranted");
        askedPermissions = permissions;
        // Granted whatever the list holds, including null. The refused case can be played through
        // the callback of RequestPermission.
        return true;
    }
    void RequestPermission(const TextList& permissions, const System::Action<CrossBool>& callback) override {
        Called("RequestPermission");
        askedPermissions = permissions;
        // Stored after Called, so a request that throws leaves the previous callback in place.
        permissionListener = callback;
    }
    FAKE_VALUE(Text, GetDeviceCountryCode, "CN")
    void RelaunchApplication() override { Called("RelaunchApplication"); }
    // The macro reads safeArea at the time of the call, so it may be set after the service has
    // been added to the manager.
    FAKE_VALUE(std::optional<Services::SafeRectArea>, GetSafeRectArea, safeArea)
    FAKE_VALUE(Text, GetIpAddress, "10.0.0.1")
    FAKE_VALUE(bool, IsGDPRPermissionRequired, true)
    FAKE_VALUE(Text, GetPackageResourcePath, "/res")
    FAKE_VALUE(float, GetPower, 0.5f)
    FAKE_VALUE(int64_t, GetTotalMemory, 4096)
    FAKE_VALUE(Text, GetVirtualRetailId, "vr")
    FAKE_VALUE(Text, GetMacAddress, "mac")
    FAKE_VALUE(Text, GetClientVersion, "1")
    FAKE_VALUE(Text, GetClientVersionCode, "100")
    FAKE_VALUE(Text, GetAndroidId, "aid")
    FAKE_VALUE(Text, GetIMEI, "imei")
    FAKE_VALUE(Text, GetIMSI, "imsi")
    FAKE_VALUE(Text, GetPackageName, "pkg")
    FAKE_VALUE(bool, IsRoot, true)
    FAKE_VALUE(int32_t, IsEmulator, 0)
    void GetAaid(const System::Action<Text>& callback) override {
        Called("GetAaid");
        oaidListener = callback;
    }
    void GetOaid(const System::Action<Text>& callback) override {
        Called("GetOaid");
        oaidListener = callback;
    }
    FAKE_VALUE(int32_t, IsAndroidOnPC, 0)
    FAKE_VALUE(bool, IsChineseMainland, true)
    void SaveImageToPhoto(const Text&) override { Called("SaveImageToPhoto"); }
    FAKE_VALUE(bool, IsSupportGoogleServices, true)
    std::shared_ptr<IAwaitable<bool>> IsMuted() override {
        Called("IsMuted");
        // The same Pending for each query, so the answer to one reaches every awaiter waiting at
        // that time.
        return muted;
    }
    // 0.25 has an exact binary form, so a test can compare the float with plain equality.
    FAKE_VALUE(float, GetDeviceVolume, 0.25f)
    FAKE_VALUE(Text, GetTimeZone, "UTC")
    FAKE_VALUE(bool, IsPillScreen, true)
    FAKE_VALUE(bool, GetInstallType, true)
    FAKE_VALUE(int64_t, GetFreeMemory, 1)
    void ShowAuthorizeIDFAView(const System::Action<int32_t>& listener) override {
        Called("ShowAuthorizeIDFAView");
        // The dialog's answer is delivered by calling this listener with a status; until then the
        // facade is left waiting.
        idfaListener = listener;
    }
    std::shared_ptr<IAwaitable<int32_t>> CheckIOSPermissionGranted(const Text&) override {
        Called("CheckIOSPermissionGranted");
        // The permission asked about is dropped, so the answer the test delivers applies to any of
        // them.
        return iosPermission;
    }
    FAKE_VALUE(int32_t, GetTrackingAuthorizationStatus, 3)
    FAKE_VALUE(Text, GetIDFA, "idfa")
    FAKE_VALUE(Text, GetIDFV, "idfv")
};

#undef FAKE_VALUE

} // namespace FacadeTests

namespace FacadeTests {

// Login answers through its pending operation; listeners and their cancels are counted.
class FakeLoginService : public Services::ILoginService, public Recorded {
public:
    // A repeated login waits on this same Pending. Succeed may also deliver a null user, since
    // UserPtr is a shared pointer.
    std::shared_ptr<Pending<UserPtr>> login = std::make_shared<Pending<UserPtr>>();
    // Listeners stay in the list after their cancel action runs, so a test can still raise one and
    // check that a cancelled listener is ignored.
    std::vector<std::shared_ptr<Services::IUserStateListener>> listeners;
    // Goes up each time a cancel action runs, so a double cancel shows as 2.
    int cancelled = 0;

    std::shared_ptr<IAwaitable<UserPtr>> Login() override {
        Called("Login");
        return login;
    }
    // Raises no listener; a test that needs the logout event has to call the stored listener
    // itself.
    void Logout() override { Called("Logout"); }
    System::Action<> RegisterUserStateListener(const std::shared_ptr<Services::IUserStateListener>& listener) override {
        Called("RegisterUserStateListener");
        listeners.push_back(listener);
        // The action captures this, so it must not run after the fake is gone. It is handed out
        // after the listener is stored, so a throwing registration gives neither.
        return System::Action<>([this] { ++cancelled; });
    }
};

// Every awaited operation answers through the pending operation of its result type.
class FakeAccountService : public Services::IAccountService, public Recorded {
public:
    // Used by the operations that succeed without a value, such as Bind and GetCaptchaFromPhone.
    // Two of them in flight are answered together, so a test that needs them apart has to finish
    // the first before it starts the second.
    std::shared_ptr<Pending<CrossVoid>> voidOp = std::make_shared<Pending<CrossVoid>>();
    // Used where the outcome is a user: the logins, the registrations, the token refresh and the
    // binding with a password. calls tells which one started it.
    std::shared_ptr<Pending<UserPtr>> userOp = std::make_shared<Pending<UserPtr>>();
    // Shared by CheckUserIdentity, CheckEmailRegisteredOrBound and CheckEmailIsBind.
    std::shared_ptr<Pending<bool>> boolOp = std::make_shared<Pending<bool>>();
    // Shared by GetBindingList and GetEmailListByDeviceId. It can deliver null as well as an empty
    // list, which are different results for the facade.
    std::shared_ptr<Pending<TextList>> listOp = std::make_shared<Pending<TextList>>();
    // Belongs to CheckPhoneRegisteredOrBound alone. Its result is optional, so success without a
    // record can be tested too.
    std::shared_ptr<Pending<std::optional<Services::UserCheckInfo>>> checkOp =
        std::make_shared<Pending<std::optional<Services::UserCheckInfo>>>();
    // Belongs to QueryUserInfo alone and carries UserInfoData, not the UserInfo that userOp
    // delivers.
    std::shared_ptr<Pending<std::optional<Services::UserInfoData>>> dataOp =
        std::make_shared<Pending<std::optional<Services::UserInfoData>>>();
    // One slot, replaced by each registration; no cancel action is handed back, unlike in
    // FakeLoginService.
    std::shared_ptr<Services::IAccountEventListener> listener;

    std::shared_ptr<IAwaitable<TextList>> GetBindingList() override {
        Called("GetBindingList");
        return listOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> Bind(const Text&) override {
        Called("Bind");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> EmailBind(const Text&, const Text&) override {
        Called("EmailBind");
        return voidOp;
    }
    // Answers with a user, while EmailBind above answers with no value, so the test must deliver
    // through userOp here and voidOp there.
    std::shared_ptr<IAwaitable<UserPtr>> EmailBindWithPassword(const Text&, const Text&, const Text&) override {
        Called("EmailBindWithPassword");
        return userOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> TokenLogin() override {
        Called("TokenLogin");
        return userOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> RefreshUserToken() override {
        Called("RefreshUserToken");
        return userOp;
    }
    // Shares voidOp with the revocation below: an unregistration left unanswered would be
    // completed by the answer meant for the revocation.
    std::shared_ptr<IAwaitable<CrossVoid>> UnregisterAccount() override {
        Called("UnregisterAccount");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> RevokeUnregisterAccount() override {
        Called("RevokeUnregisterAccount");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> RealNameAuthentication(const Text&, const Text&) override {
        Called("RealNameAuthentication");
        return userOp;
    }
    std::shared_ptr<IAwaitable<bool>> CheckUserIdentity(const Text&, const Text&) override {
        Called("CheckUserIdentity");
        return boolOp;
    }
    // Recorded under its own name although it returns the same Pending as TokenLogin, so calls can
    // show which of the two the facade picked.
    std::shared_ptr<IAwaitable<UserPtr>> TokenLoginByUser(const Text&) override {
        Called("TokenLoginByUser");
        return userOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> PhoneBind(const Text&, const Text&) override {
        Called("PhoneBind");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> UnregisterAccountWithCheck(const Text&, const Text&) override {
        Called("UnregisterAccountWithCheck");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> AccountLogin(const Text&, const Text&) override {
        Called("AccountLogin");
        return userOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> AccountRegister(const Text&, const Text&) override {
        Called("AccountRegister");
        return userOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> EmailLogin(const Text&, const Text&) override {
        Called("EmailLogin");
        return userOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> AccountBindEmail(const Text&, const Text&) override {
        Called("AccountBindEmail");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> EmailRegister(const Text&, const Text&, const Text&) override {
        Called("EmailRegister");
        return userOp;
    }
    // The five texts have the same type and none is kept, so a test on this fake cannot notice if
    // the facade passes them in the wrong order.
    std::shared_ptr<IAwaitable<UserPtr>> RegisterAccountFromEmail(const Text&, const Text&, const Text&, const Text&, const Text&) override {
        Called("RegisterAccountFromEmail");
        return userOp;
    }
    // The number is dropped in the captcha calls, so a test sees that a code was requested, not
    // for which purpose.
    std::shared_ptr<IAwaitable<CrossVoid>> GetCaptchaFromPhone(const Text&, int32_t) override {
        Called("GetCaptchaFromPhone");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> GetCaptchaFromEmail(const Text&, int32_t) override {
        Called("GetCaptchaFromEmail");
        return voidOp;
    }
    // The phone check yields a record through checkOp, while the email check below yields a bool
    // through boolOp.
    std::shared_ptr<IAwaitable<std::optional<Services::UserCheckInfo>>> CheckPhoneRegisteredOrBound(const Text&) override {
        Called("CheckPhoneRegisteredOrBound");
        return checkOp;
    }
    std::shared_ptr<IAwaitable<bool>> CheckEmailRegisteredOrBound(const Text&) override {
        Called("CheckEmailRegisteredOrBound");
        return boolOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> CheckCaptchaByPhone(const Text&, const Text&, int32_t) override {
        Called("CheckCaptchaByPhone");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> CheckCaptchaByEmail(const Text&, const Text&, int32_t) override {
        Called("CheckCaptchaByEmail");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> CheckPhoneCaptchaByToken(const Text&, int32_t) override {
        Called("CheckPhoneCaptchaByToken");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> CheckEmailCaptchaByToken(const Text&, int32_t) override {
        Called("CheckEmailCaptchaByToken");
        return voidOp;
    }
    // Takes no phone number and differs from GetCaptchaFromPhone in its recorded name; both wait
    // on voidOp.
    std::shared_ptr<IAwaitable<CrossVoid>> GetCaptchaFromPhoneByToken(int32_t) override {
        Called("GetCaptchaFromPhoneByToken");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> GetCaptchaFromEmailByToken(int32_t) override {
        Called("GetCaptchaFromEmailByToken");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> CheckOldPhoneCaptchaByToken(const Text&) override {
        Called("CheckOldPhoneCaptchaByToken");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> CheckOldEmailCaptchaByToken(const Text&) override {
        Called("CheckOldEmailCaptchaByToken");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> ChangeBindPhoneByToken(const Text&, const Text&, const Text&) override {
        Called("ChangeBindPhoneByToken");
        return voidOp;
    }
    // Same shape as the phone change above, with three texts and the same Pending, so the recorded
    // name is the sole difference a test can see.
    std::shared_ptr<IAwaitable<CrossVoid>> ChangeBindEmailByToken(const Text&, const Text&, const Text&) override {
        Called("ChangeBindEmailByToken");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> PhoneLoginByCaptcha(const Text&, const Text&) override {
        Called("PhoneLoginByCaptcha");
        return userOp;
    }
    std::shared_ptr<IAwaitable<UserPtr>> PhoneLoginByPassword(const Text&, const Text&) override {
        Called("PhoneLoginByPassword");
        return userOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> ResetPasswordByToken(const Text&) override {
        Called("ResetPasswordByToken");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> ResetPasswordByPhone(const Text&, const Text&) override {
        Called("ResetPasswordByPhone");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> ResetPasswordByEmail(const Text&, const Text&, const Text&) override {
        Called("ResetPasswordByEmail");
        return voidOp;
    }
    // Shares voidOp with the other password resets; the tests tell these near-identical names
    // apart by the exact string in calls.
    std::shared_ptr<IAwaitable<CrossVoid>> ResetPasswordWhenForgetByPhone(const Text&, const Text&, const Text&) override {
        Called("ResetPasswordWhenForgetByPhone");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> ResetPasswordWhenForgetByEmail(const Text&, const Text&, const Text&) override {
        Called("ResetPasswordWhenForgetByEmail");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<TextList>> GetEmailListByDeviceId(const Text&) override {
        Called("GetEmailListByDeviceId");
        return listOp;
    }
    // Waits on the same Pending as CheckEmailRegisteredOrBound, so if both are open one bool
    // answers both.
    std::shared_ptr<IAwaitable<bool>> CheckEmailIsBind(const Text&) override {
        Called("CheckEmailIsBind");
        return boolOp;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> CheckOldMailCaptcha(const Text&, const Text&) override {
        Called("CheckOldMailCaptcha");
        return voidOp;
    }
    std::shared_ptr<IAwaitable<std::optional<Services::UserInfoData>>> QueryUserInfo() override {
        Called("QueryUserInfo");
        return dataOp;
    }
    // Synchronous and without a result, so a test can observe it through calls or make it throw
    // with fail.
    void DeleteToken() override { Called("DeleteToken"); }
    void RegisterAccountEventListener(const std::shared_ptr<Services::IAccountEventListener>& l) override {
        Called("RegisterAccountEventListener");
        // The shared pointer keeps the facade's listener alive, and the test raises account events
        // by calling its methods.
        listener = l;
    }
};

} // namespace FacadeTests
