/*
 * Runs the launcher screen up to the hand-over to Lua. Awake sets process-wide options, builds the
 * first managers and attaches button listeners; Start brings up the SDK, texts and logo, then
 * starts the coroutine that waits out the health advice and creates the launch machine with this
 * screen as its context. Progress is split in two: SetProgressBar stores a target, and Update
 * eases the bar's own value toward it. Parts of the screen may be unassigned, so references are
 * tested before use.
 */
#include "startup/launch/UpdateUI.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/manager/UtcManager.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "startup/launch/LaunchMachine.h"
#include "startup/launch/ProgressBarFigures.h"
#include "startup/launch/SimpleAgeTips.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/launch/seams/LogPanelView.h"
#include "startup/launch/standins/HandOverManagers.h"
#include "startup/launch/states/CheckOverrideInstallState.h"
#include "startup/resources/ShellResources.h"

#include "kiln/base/net/HttpClient.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/tween/Shortcuts.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {
using KilnEngine::Ref;

// The runtime's managed thread numbers: 1, 2, ... in the order threads first ask.
int32_t CurrentManagedThreadId() {
    static std::atomic<int32_t> s_Next{1};
    // fetch_add returns the old value, so the first thread to ask gets 1 and the next 2;
    // thread_local keeps the number for that thread's later calls.
    thread_local const int32_t t_Id = s_Next.fetch_add(1);
    return t_Id;
}

void SetActive(const Ref<KilnEngine::SceneObject>& go, bool value) {
    if (go) go->SetActive(value);
}

// Switches the whole object that carries the component, not just the component, and ignores a null
// reference.
template <class C>
void SetActiveOf(const Ref<C>& component, bool value) {
    if (component) SetActive(component->gameObject(), value);
}

Ref<Manager::ReportManager> ReportMgr() { return Networking::HttpHelper::ReportMgr(); }
} // namespace

UpdateUI::UpdateUI(UpdateUIReferences references) : m_Refs(std::move(references)) {}

UpdateUI::~UpdateUI() = default;

// Gives callbacks a handle to capture and test, so an SDK answer or click that comes after the
// screen is gone does nothing. The const_cast is needed because Ref takes a non-const pointer.
Ref<UpdateUI> UpdateUI::Self() const { return Ref<UpdateUI>(const_cast<UpdateUI*>(this)); }

void UpdateUI::ResetForTests() { ICPRecordUrl = kDefaultICPRecordUrl; }

// ---- life cycle ----

void UpdateUI::Awake() {
    AppConst::MainThreadId = CurrentManagedThreadId();
    AppConst::InitBaseDir();
    Foundation::Seams::LogPanelSwitch::SetLogEnable(AppConst::DebugMode());
    KilnEngine::Screen::SetSleepTimeout(KilnEngine::SleepTimeout::NeverSleep);

    // Telemetry has to be built before it is fetched below to register its log callback.
    ManagerBuilder::Build({&KilnEngine::TypeOf<DelegateManager>(), &KilnEngine::TypeOf<Manager::ReportManager>(),
                           &KilnEngine::TypeOf<UtcManager>()});
    if (Ref<Manager::ReportManager> telemetry = ManagerBuilder::Get<Manager::ReportManager>())
        telemetry->RegisterLogCallback();

    System::Net::HttpClient::SetConnectionLimitPerHost(Networking::HttpHelper::kConnectionLimitPerHost);
    Launch::CheckOverrideInstallState::ClearLastVersionPatch();

    if (m_Refs.BtnICP) m_Refs.BtnICP->onClick().AddListener(&UpdateUI::OnICPClick);
    // The button starts hidden; Start or ShowCustomService reveals it once its conditions are met.
    SetCustomServiceVisible(false);
    if (m_Refs.BtnClearCache)
        m_Refs.BtnClearCache->onClick().AddListener([] { Launch::UpdateHelper::ClearGameCache(); });
    if (m_Refs.BtnAgeTips) m_Refs.BtnAgeTips->onClick().AddListener([] { SimpleAgeTips::Show(); });
    if (m_Refs.btnDebug) m_Refs.btnDebug->onClick().AddListener(&UpdateUI::OnDebugClick);

    // These builds show no health advice; StartRoutine skips the waiting for them by the same
    // test.
    if (AppConst::IsBuildForAbroad()) {
        SetActiveOf(m_Refs.advice, false);
        SetActive(m_Refs.bottom, false);
    }
}

void UpdateUI::Start() {
    if (AppConst::IsAbEncrypt) KilnEngine::AssetBundle::SetAssetBundleDecryptKey(AppConst::AbSxsd());
    if (Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoStart();

    if (AppConst::SdkMode()) {
        Ref<UpdateUI> self = Self();
        Foundation::Seams::SdkFacades::Current()->InitializeSDK([self](int code, int) {
            // Only code 0 marks the SDK as ready. With any other code the flag stays false and a
            // pending customer-service request stays pending.
            if (code != 0 || !self) return;
            self->_isSdkInit = true;
            // Catches up on a ShowCustomService call that came before the SDK was ready.
            if (self->_isNeedShowCustomService) self->ShowCustomService();
        });
    } else if (KilnEngine::Application::isEditor()) {
        // In the editor without the SDK no initialisation answer will come, so the button's
        // visibility is decided at once.
        SetCustomServiceVisible(!AppConst::IsReviewing());
    }

    StartEllipsis();
    SetActive(m_Refs.TipsGo, false);
    SetProgressBarActive(false);
    ShowLogo();

    if (m_Refs.CustomerServiceBtnName) m_Refs.CustomerServiceBtnName->set_text(BootDbc::GetUILang(kCustomerServiceKey));
    if (m_Refs.BtnClearCacheText) m_Refs.BtnClearCacheText->set_text(BootDbc::GetUILang(kClearCacheKey));
    if (m_Refs.CustomerServiceBtn) {
        Ref<UpdateUI> self = Self();
        m_Refs.CustomerServiceBtn->onClick().AddListener([self] {
            if (self) self->OnCustomerServiceClick();
        });
    }

    // Started last, so the texts, logo and listeners are in place before the first launch state
    // can use the screen.
    m_StartRoutine = StartCoroutine(StartRoutine());
}

void UpdateUI::Update() {
    if (!m_Refs.ProgressBar) return;
    // The bar itself stores the shown value. With target 1 and frames of 0.02 s it goes from 0 to
    // 0.1, then 0.19: quick at first, slower near the target.
    const float shown = m_Refs.ProgressBar->value();
    m_Refs.ProgressBar->set_value(
        Launch::ProgressBarFigures::Ease(shown, m_progressValue, KilnEngine::Time::deltaTime()));
}

void UpdateUI::OnDestroy() {
    SetCustomServiceVisible(false);
    // The ellipsis tween loops without end, so it has to be killed here or it would outlive the
    // text it writes to.
    StopEllipsis();
}

void UpdateUI::OnApplicationFocus(bool hasFocus) {
    const float now = KilnEngine::Time::time();
    Ref<Manager::ReportManager> telemetry = ReportMgr();
    if (!hasFocus) {
        m_ApplicationFocusTime = now;
        if (telemetry) telemetry->DoAppLostFocusBeginLaunch();
        return;
    }
    // Gaining focus without a recorded loss, as can happen at start-up, reports nothing.
    if (!m_ApplicationFocusTime) return;
    const float lost = *m_ApplicationFocusTime;
    // Cleared before reporting so that a second focus event can't count the same absence again.
    // Lost at 12.0 and regained at 15.5 reports 3.5 seconds.
    m_ApplicationFocusTime.reset();
    if (telemetry) telemetry->DoAppLostFocusEndLaunch(now - lost);
}

void UpdateUI::OnApplicationPause(bool paused) {
    const float now = KilnEngine::Time::time();
    if (paused) {
        if (!OnAppPause.IsNull()) OnAppPause.Invoke(true);
        m_ApplicationPauseTime = now;
        if (Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoAppPauseBeginLaunch();
        return;
    }
    // Listeners hear about each resume, even one without a recorded pause; only the telemetry
    // below needs the start time.
    if (!OnAppPause.IsNull()) OnAppPause.Invoke(false);
    if (!m_ApplicationPauseTime) return;
    const float began = *m_ApplicationPauseTime;
    m_ApplicationPauseTime.reset();
    if (Ref<Manager::ReportManager> telemetry = ReportMgr()) telemetry->DoAppPauseEndLaunch(now - began);
}

// ---- routines ----

KilnEngine::Routine UpdateUI::StartRoutine() {
    if (AppConst::IsBuildForAbroad()) {
        Launch::UpdateHelper::SetHealthAdvicePlayFinish();
    } else {
        co_await KilnEngine::WaitForSeconds{kHealthAdviceSeconds};
        FadeOutAdvice();
        // The fade runs on its own, so this wait covers its length plus a short rest; the finish
        // signal is not given while the advice is still visible.
        co_await KilnEngine::WaitForSeconds{kHealthAdviceFadeSeconds + kHealthAdviceAfterFadeSeconds};
        Launch::UpdateHelper::SetHealthAdvicePlayFinish();
    }
    // The machine starts only after the finish signal, so the launch states find the health-advice
    // flag already set.
    co_await MachineRoutine();
}

KilnEngine::Routine UpdateUI::MachineRoutine() {
    co_await KilnEngine::NextFrame{};
    m_Machine = Launch::LaunchMachine::Create(Self());
    // The machine is stored in m_Machine before its first state is entered, so it is owned by the
    // screen while that state runs.
    m_Machine->Entry<Launch::CheckOverrideInstallState>();
}

// ---- the states' operations ----

void UpdateUI::ShowTips(const std::string& content, bool showEllipsis) {
    SetActive(m_Refs.TipsGo, true);
    if (m_Refs.TipsTxt) m_Refs.TipsTxt->set_text(content);
    SetActiveOf(m_Refs.EllipsisTxt, showEllipsis);
}

void UpdateUI::SetProgressBar(float value, const std::string& progressText) {
    // Only the target changes here; the text shows the new figure at once while the bar catches up
    // in Update.
    m_progressValue = value;
    if (m_Refs.ProgressTxt) m_Refs.ProgressTxt->set_text(Launch::ProgressBarFigures::BarText(value, progressText));
}

void UpdateUI::SetProgressBarActive(bool value) { SetActiveOf(m_Refs.ProgressBar, value); }

void UpdateUI::ResetProgressBar() {
    m_progressValue = 0.0f;
    // Sets the shown value as well as the target; with the target alone, Update would slide the
    // bar backwards to 0.
    if (m_Refs.ProgressBar) m_Refs.ProgressBar->set_value(0.0f);
    if (m_Refs.ProgressTxt) m_Refs.ProgressTxt->set_text(Launch::ProgressBarFigures::PercentText(0.0f));
}

void UpdateUI::ShowCustomService() {
    // Reviewing wins over everything else and also drops a request that was waiting for the SDK.
    if (AppConst::IsReviewing()) {
        _isNeedShowCustomService = false;
        SetCustomServiceVisible(false);
        return;
    }
    if (_isSdkInit) {
        _isNeedShowCustomService = false;
        SetCustomServiceVisible(true);
        return;
    }
    // Not ready yet: the request is remembered, and the initialisation callback in Start calls
    // this method again.
    _isNeedShowCustomService = true;
}

void UpdateUI::GotoLua() {
    ShowTips(BootDbc::GetUILang(kComponentsLoadingKey), true);
    BuildHandOverManagers();
}

void UpdateUI::BuildHandOverManagers() { ManagerBuilder::Build(Launch::HandOverManagers::Types()); }

// ---- pieces ----

void UpdateUI::SetCustomServiceVisible(bool visible) { SetActiveOf(m_Refs.CustomerServiceBtn, visible); }

void UpdateUI::ShowLogo() {
    if (!m_Refs.GameNameRI) return;
    const std::string saved = Manager::SaveManager::Instance()->LangCodeSaved();
    // Candidates run from specific to general: a saved "pt-BR" tries "pt-BR", then "pt", then the
    // default language. The first code with a packaged texture wins.
    std::vector<std::string> codes{saved};
    if (const size_t dash = saved.find('-'); dash != std::string::npos) codes.push_back(saved.substr(0, dash));
    codes.push_back(AppConst::GetDefaultLanguageCode());
    Ref<KilnEngine::Texture2D> logo;
    for (const std::string& code : codes) {
        if (code.empty()) continue;
        logo = Launch::ShellResources::LoadTexture(kLogoPathPrefix + code);
        if (logo) break;
    }
    if (!logo) {
        // With no logo for any candidate the image is hidden, so it does not show without a proper
        // texture.
        SetActiveOf(m_Refs.GameNameRI, false);
        return;
    }
    m_Refs.GameNameRI->set_texture(logo);
    m_Refs.GameNameRI->SetNativeSize();
}

void UpdateUI::OnCustomerServiceClick() {
    if (!AppConst::SdkMode()) return;
    std::shared_ptr<Foundation::Seams::ISdkFacades> facades = Foundation::Seams::SdkFacades::Current();
    // A click before the SDK is ready is ignored, because the calls below need an initialised SDK.
    if (!facades || !facades->Initialized()) return;
    Quillon::BrennSDK::Services::CustomerInfo info;
    std::optional<std::string> deviceId = facades->GetDeviceId();
    // The role name carries the device id; the saved device number stands in when the SDK gives
    // none or an empty one.
    info.RoleName = deviceId && !deviceId->empty() ? *deviceId : Manager::SaveManager::Instance()->DeviceNoSaved();
    info.Title = std::string(kHelpCenterTitle);
    info.ServerId = std::to_string(AppConst::RegionId());
    info.Language = Manager::SaveManager::Instance()->LangCodeSaved();
    facades->ShowFAQ(info);
}

void UpdateUI::OnICPClick() { KilnEngine::Application::OpenURL(ICPRecordUrl); }

void UpdateUI::OnDebugClick() {
    // The mode is tested at click time, so the listener can stay attached in every build.
    if (AppConst::DebugMode()) Launch::Seams::LogPanelView::ShowLogPanel();
}

// ---- animations ----

void UpdateUI::StartEllipsis() {
    if (!m_Refs.EllipsisTxt) return;
    // Ends an earlier tween first, so that two never write to the same text.
    StopEllipsis();
    // Typing starts from an empty text, and each restart of the loop goes back to it.
    m_Refs.EllipsisTxt->set_text(std::string());
    m_EllipsisTween = KilnEngine::Tweening::DOText(m_Refs.EllipsisTxt, kEllipsisText, kEllipsisSeconds);
    m_EllipsisTween->SetEase(KilnEngine::Tweening::Ease::InOutQuart)
        .SetLoops(KilnEngine::Tweening::Tween::kInfiniteLoops, KilnEngine::Tweening::LoopType::Restart);
}

void UpdateUI::StopEllipsis() {
    if (m_EllipsisTween) m_EllipsisTween->Kill();
    m_EllipsisTween.reset();
}

void UpdateUI::FadeOutAdvice() {
    // Uses the same duration constant as the wait in StartRoutine; changing one without the other
    // would put the finish signal out of step with the fade.
    if (m_Refs.advice) KilnEngine::Tweening::DOFade(m_Refs.advice, 0.0f, kHealthAdviceFadeSeconds);
}
