#pragma once
// The real-name binding of the signed-in account (name and identity-card
// number, RSA-encrypted with the user centre's public key of the SDK
// settings), the play-time check and the play-time poll: while a check says
// the account (identity type 2) may play with time away left, a check runs
// again every 60 s and tells the listener once play is no longer allowed.
//
// The poll is a repeating frame timer in real time, so it ticks on the main
// loop (where requests and the listener must run) and a time scale of 0
// does not stop it. A field that cannot be encrypted fails the binding with
// 902020 before anything is sent. Main thread only; Instance from any thread.

#include "kiln/engine/FrameTimers.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/records/AddictionBean.h"
#include "sdk/core/services/IAntiAddiction.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class AntiAddictionManager : public Svinner::IAntiAddiction {
public:
    static constexpr double kPollIntervalSeconds = 60.0;
    static constexpr int32_t kAdultIdentityType = 2;

    using Record = std::optional<Svinner::AddictionBean>;

    static const std::shared_ptr<AntiAddictionManager>& Instance();
    // Stops the poll and drops the instance.
    static void ResetForTests();

    ~AntiAddictionManager() override;

    void SetTimeUpListener(const System::Action<Record>& completion) override { mListener = completion; }
    AwaitablePtr<Brenn::Base::Boxed::CrossVoid> IdentityBing(const std::optional<std::string>& name,
                                                             const std::optional<std::string>& id) override;
    AwaitablePtr<Record> DealMarloTimeLimit(const std::optional<std::string>& uid) override;
    void ClearTimeLimit() override;

    // The user centre's public key (the SDK settings' value).
    static std::string PublicKey();
    bool IsPolling() const { return timer != 0; }
    // Calls the time-up listener as a poll that found `record` would.
    void FireTimeUpForTests(const Svinner::AddictionBean& record) {
        if (mListener) mListener(Record(record));
    }
    const std::optional<std::string>& watchedUid() const { return mUid; }

private:
    AwaitablePtr<Record> IsAllowToPlay(const std::string& uid);
    void RefreshTimeStatus(const Svinner::AddictionBean& record);
    void OnTimedEvent();
    void StopTimer();
    std::shared_ptr<Services::IGatewayService> gatewayService() const;
    std::shared_ptr<Services::IDeviceService> deviceService() const;

    System::Action<Record> mListener;
    std::optional<std::string> mUid;
    KilnEngine::FrameTimers::TimerId timer = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
