/*
 * Decides how the launch gets past the user's consent: it picks a starting point by platform, may
 * ask for tracking permission, settles the agreement and hands over to the next state. Enter makes
 * the platform choice, RequestTrackingAuthorization repeats itself through an SDK callback and a
 * timer, and both lead into AgreementStep. SDK answers arrive in callbacks wrapped by Guard, so
 * the transition is often made from a callback and not from Enter itself.
 */
#include "startup/launch/states/ShowUserAgreementState.h"

#include "client/report/ReportManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "foundation/timing/Timer.h"
#include "startup/launch/states/CheckAppUpgradeState.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Application.h"

#include <string>

namespace Launch {

namespace {
using Foundation::Seams::ISdkFacades;
using Foundation::Seams::SdkFacades;
using KilnEngine::Application;
using KilnEngine::RuntimePlatform;
} // namespace

void ShowUserAgreementState::Enter() {
    Entered(true);
    const RuntimePlatform platform = Application::platform();
    // This test must come first: WebGL also differs from IPhonePlayer, so the next test would send
    // it to the agreement step.
    if (platform == RuntimePlatform::WebGLPlayer) {
        GoOn();
        return;
    }
    if (platform != RuntimePlatform::IPhonePlayer) {
        AgreementStep();
        return;
    }
    std::shared_ptr<ISdkFacades> facades = SdkFacades::Current();
    // Telemetry is optional here: a null manager only skips the report and leaves the path
    // unchanged.
    KilnEngine::Ref<Manager::ReportManager> telemetry = ReportMgr();
    if (!facades) {
        // Nothing to ask the user with: the launch stops here.
        if (telemetry) telemetry->DoShowIDFABegin(kNoDeviceServiceStatus, kNoDeviceServiceMessage);
        return;
    }
    const int32_t status = facades->GetTrackingAuthorizationStatus();
    if (telemetry) telemetry->DoShowIDFABegin(status, std::string());
    if (status == kTrackingNotDetermined) {
        RequestTrackingAuthorization(0);
    } else {
        AgreementStep();
    }
}

void ShowUserAgreementState::RequestTrackingAuthorization(int32_t tryCount) {
    // Enter passes 0, so the first two calls get count 1 and 2 and ask the system; the third gets
    // 3, meets the limit of 3 and moves on without asking.
    const int32_t count = tryCount + 1;
    if (count >= IDFA_MAX_TRY_COUNT) {
        AgreementStep();
        return;
    }
    std::shared_ptr<ISdkFacades> facades = SdkFacades::Current();
    facades->ShowAuthorizeIDFAView(Guard<int, int, int>([this, count](int code, int subCode, int status) {
        const std::string text = System::Format(kIdfaEndFormat, code, subCode, status, count, IDFA_MAX_TRY_COUNT);
        KilnEngine::Ref<Manager::ReportManager> telemetry = ReportMgr();
        // An error code ends the asking just as a decided status does; only code 0 with status 0
        // leads to a retry. Success means that a decision was reported, not that tracking was
        // allowed.
        if (code != 0 || status != kTrackingNotDetermined) {
            const bool success = code == 0 && status != kTrackingNotDetermined;
            if (telemetry) telemetry->DoShowIDFAEnd(success, status, count, code != 0 ? text : std::string());
            AgreementStep();
            return;
        }
        if (telemetry) telemetry->DoShowIDFAEnd(false, kTrackingNotDetermined, count, text);
        // Still undetermined: ask again after a second.
        // Loop 0: one firing, after which the timer stops itself.
        m_RetryTimer = Timing::Timer::New(Guard<>([this, count] {
                                              // Stop comes before the new request, because an
                                              // answer delivered inside that call could put
                                              // another timer in m_RetryTimer, and a later Stop
                                              // would then hit the wrong one.
                                              m_RetryTimer->Stop();
                                              RequestTrackingAuthorization(count);
                                          }),
                                          IDFA_TIMER_DURATION_SECONDS, 0, false);
        m_RetryTimer->Start();
    }));
}

void ShowUserAgreementState::AgreementStep() {
    if (!AppConst::IsBuildForAbroad()) {
        AppConst::IsProtocolAccepted = true;
        GoOn();
        return;
    }
    std::shared_ptr<ISdkFacades> facades = SdkFacades::Current();
    facades->ShowHomePage(Guard<int, int, bool, int>([this](int code, int, bool isAccepted, int) {
        // The code is checked before isAccepted, so an acceptance value that comes with an error
        // is ignored.
        if (code != 0) {
            GoOn();
            return;
        }
        if (isAccepted) {
            AppConst::IsProtocolAccepted = true;
            GoOn();
            return;
        }
        // Declined: the application ends; the launcher goes no further.
        if (std::shared_ptr<ISdkFacades> device = SdkFacades::Current()) {
            device->Exit();
        } else {
            GoOn();
        }
    }));
}

void ShowUserAgreementState::GoOn() { Transit<CheckAppUpgradeState>(); }

} // namespace Launch
