#pragma once
// UpdateUI: the launcher screen of the boot scene and the owner of the
// launcher's state machine. It must wake after the boot configuration.
//
// Waking, in this order: the main thread's id, the base folders, the debug
// log panel switched by DebugMode, the screen kept awake, DelegateManager,
// ReportManager and UtcManager built on the "Manager" object (then the
// telemetry's log capture), the HTTP client's per-host connection limit, the
// reinstall check, the button handlers (ICP page, clear cache, age notice,
// debug panel; the customer-service button hidden), and abroad the health
// advice and the bottom bar hidden.
//
// Starting, in this order: the bundle decryption key when bundles are
// encrypted, the telemetry's start, SDK initialisation in SDK mode, the
// ellipsis animation ("" to "..." over 1.5 s, looping, in-out quartic), the
// tips line and the progress bar hidden, the logo "update/logo_<language>",
// the button labels, the customer-service click, and the start routine: the
// health advice (4.8 s, a 0.3 s fade, 0.3 s more; skipped abroad), then one
// frame later the launcher's state machine.
//
// Each frame the shown progress eases toward its target. Focus and pause
// changes are reported to telemetry with their durations in frame-clock
// seconds. Main thread only; not visible to Lua.

#include "foundation/fsm/FSM.h"
#include "kiln/base/Delegate.h"
#include "kiln/base/Event.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/tween/Tween.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"

#include <memory>
#include <optional>
#include <string>

// The scene's widgets the launcher screen works with (what the scene sets on
// the component). Any of them may be missing; the screen then skips it.
struct UpdateUIReferences {
    KilnEngine::Ref<KilnEngine::UI::RawImage> GameNameRI;  // the game logo
    KilnEngine::Ref<KilnEngine::UI::Slider> ProgressBar;
    KilnEngine::Ref<KilnEngine::UI::Text> ProgressTxt;     // under the bar
    KilnEngine::Ref<KilnEngine::SceneObject> TipsGo;       // the tips line
    KilnEngine::Ref<KilnEngine::UI::Text> TipsTxt;
    KilnEngine::Ref<KilnEngine::UI::Text> EllipsisTxt;     // the animated "..."
    KilnEngine::Ref<KilnEngine::UI::Button> CustomerServiceBtn;
    KilnEngine::Ref<KilnEngine::UI::Text> CustomerServiceBtnName;
    KilnEngine::Ref<KilnEngine::UI::Button> BtnClearCache;
    KilnEngine::Ref<KilnEngine::UI::Text> BtnClearCacheText;
    KilnEngine::Ref<KilnEngine::UI::Button> BtnAgeTips;
    KilnEngine::Ref<KilnEngine::UI::Button> BtnICP;
    KilnEngine::Ref<KilnEngine::SceneObject> ICPLine;
    KilnEngine::Ref<KilnEngine::UI::Button> btnDebug;
    KilnEngine::Ref<KilnEngine::CanvasGroup> advice;       // the health advice
    KilnEngine::Ref<KilnEngine::SceneObject> bottom;       // the bottom bar
};

class UpdateUI : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UpdateUI";

    static constexpr float kHealthAdviceSeconds = 4.8f;
    static constexpr float kHealthAdviceFadeSeconds = 0.3f;
    static constexpr float kHealthAdviceAfterFadeSeconds = 0.3f;
    static constexpr float kEllipsisSeconds = 1.5f;
    static constexpr const char* kEllipsisText = "...";
    static constexpr const char* kLogoPathPrefix = "update/logo_";
    static constexpr const char* kHelpCenterTitle = "Help Center";
    static constexpr const char* kDefaultICPRecordUrl = "https://beian.miit.gov.cn/";
    // Launcher text keys.
    static constexpr const char* kCustomerServiceKey = "customer_service";
    static constexpr const char* kClearCacheKey = "clear_cache";
    static constexpr const char* kComponentsLoadingKey = "components_loading";

    // Where the ICP button leads (a setting; ResetForTests restores the default).
    static inline std::string ICPRecordUrl = kDefaultICPRecordUrl;

    UpdateUI() = default;
    explicit UpdateUI(UpdateUIReferences references);
    ~UpdateUI() override;

    // Raised with true when the application pauses and false when it resumes.
    System::Action<bool> OnAppPause;
    // Raised with the full name of every launcher state as it is entered
    // ("Launch.LaunchStartState").
    System::Event<const std::string&> OnLaunchStateEntered;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;

    // --- used by the states ---
    // Shows the tips line with the text, the ellipsis shown or hidden.
    void ShowTips(const std::string& content, bool showEllipsis);
    // The target the bar eases to; the text under it is progressText, or
    // when that is empty value x 100 with one decimal and "%".
    void SetProgressBar(float value, const std::string& progressText = std::string());
    void SetProgressBarActive(bool value);
    // Value and target 0, text "0.0%".
    void ResetProgressBar();
    // Under review: hidden. SDK already initialised: shown. Otherwise shown
    // once the SDK initialisation succeeds.
    void ShowCustomService();
    // The hand-over: the tips line shows "components_loading" with the
    // ellipsis, and the game server connection and the Lua host are built.
    void GotoLua();

    // The hand-over's managers, built through ManagerBuilder in order.
    static void BuildHandOverManagers();

    // --- inspection ---
    float ProgressTarget() const noexcept { return m_progressValue; }
    bool IsSdkInit() const noexcept { return _isSdkInit; }
    // Null until the start routine built it.
    FSMing::IFSM* Machine() const noexcept { return m_Machine.get(); }
    const UpdateUIReferences& References() const noexcept { return m_Refs; }

    // ICPRecordUrl back to its default.
    static void ResetForTests();

private:
    KilnEngine::Ref<UpdateUI> Self() const;
    KilnEngine::Routine StartRoutine();
    KilnEngine::Routine MachineRoutine();
    void StartEllipsis();
    void StopEllipsis();
    void FadeOutAdvice();
    void ShowLogo();
    void SetCustomServiceVisible(bool visible);
    void OnCustomerServiceClick();
    static void OnICPClick();
    static void OnDebugClick();

    UpdateUIReferences m_Refs;
    // Frame-clock seconds when focus was lost / the pause began (null: none
    // recorded, so a regain without a loss reports nothing).
    std::optional<float> m_ApplicationFocusTime;
    std::optional<float> m_ApplicationPauseTime;
    float m_progressValue = 0.0f;
    bool _isSdkInit = false;
    bool _isNeedShowCustomService = false;
    std::unique_ptr<FSMing::FSM> m_Machine;
    KilnEngine::Coroutine m_StartRoutine;
    std::shared_ptr<KilnEngine::Tweening::Tween> m_EllipsisTween;
};
