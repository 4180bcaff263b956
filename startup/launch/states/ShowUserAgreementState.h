#pragma once
// Launch::ShowUserAgreementState: in SDK mode with update mode, before the
// version check. Web builds go straight on. On iOS the tracking
// authorisation comes first: a status still undetermined (0) asks the system
// at most twice, a second apart (a one-shot Timing::Timer), then goes on
// whatever the answer. Then the agreement step: builds for abroad show the
// protocol home page (accepted: on, with AppConst::IsProtocolAccepted set;
// declined: the application exits; failed: on without the flag); other
// builds accept at once. The next state is always CheckAppUpgradeState.

#include "startup/launch/LaunchState.h"

#include <cstdint>
#include <memory>

namespace Timing {
class Timer;
}

namespace Launch {

class ShowUserAgreementState : public LaunchState {
    FSMING_TYPE_NAME(ShowUserAgreementState, "Launch.ShowUserAgreementState")

public:
    static constexpr int32_t IDFA_MAX_TRY_COUNT = 3;
    static constexpr float IDFA_TIMER_DURATION_SECONDS = 1.0f;
    // Tracking status 0: the user has not decided yet.
    static constexpr int32_t kTrackingNotDetermined = 0;
    static constexpr int32_t kNoDeviceServiceStatus = -99999;
    static constexpr const char* kNoDeviceServiceMessage = "Get SdkDeviceService Failed.";
    static constexpr const char* kIdfaEndFormat = "code:{0}, subCode:{1}, status:{2}, times:{3}/{4}";

    void Enter();

private:
    void RequestTrackingAuthorization(int32_t tryCount);
    void AgreementStep();
    void GoOn();

    std::shared_ptr<Timing::Timer> m_RetryTimer;
};

} // namespace Launch
