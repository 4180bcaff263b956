#pragma once
// Launch::LaunchState: the base of the launcher's start-up states. The
// machine's context is the launcher screen (a Ref<UpdateUI>, null when a
// machine runs without one); a state reaches it through UI(), which reads
// null once the screen is gone.
//
// Callbacks that come back later (SDK answers, timers, the asset
// preparation) are wrapped with Guard: they do nothing once the state's
// machine, and with it the state, is gone. All on the main thread.

#include "foundation/fsm/StateBase.h"
#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <memory>
#include <string>
#include <utility>

class UpdateUI;

namespace Manager {
class ReportManager;
}

namespace Launch {

class LaunchState : public FSMing::StateBase {
    FSMING_TYPE_NAME(LaunchState, "Launch.LaunchState")

public:
    // The class name without its namespace ("LaunchStartState"), as
    // telemetry receives it.
    std::string ShortName() const;

protected:
    LaunchState();
    ~LaunchState() override;

    KilnEngine::Ref<UpdateUI> UI() const;
    // The telemetry component (null when it cannot be had).
    static KilnEngine::Ref<Manager::ReportManager> ReportMgr();

    // Announces the entry to the screen's OnLaunchStateEntered and, when
    // `report`, to telemetry (ReportManager.DoLaunchState with ShortName).
    void Entered(bool report);

    // `body` wrapped so that it runs only while this state lives.
    template <class... A, class F>
    System::Action<A...> Guard(F body) const {
        std::weak_ptr<const bool> alive = m_Alive;
        return System::Action<A...>([alive, body = std::move(body)](A... args) {
            if (alive.expired()) return;
            body(args...);
        });
    }

private:
    std::shared_ptr<const bool> m_Alive;
};

} // namespace Launch
