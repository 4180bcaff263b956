/*
 * Holds one process-wide alert box and forwards ShowAlert to it, taking a shared copy of the
 * pointer first. Set, Reset and ShowAlert all reach the box through the same function-local
 * static.
 */
#include "client/download/DownloadAlert.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

namespace Networking {

namespace {

// Created on first use, so a Set made during static initialisation elsewhere still finds it
// constructed. It starts null.
std::shared_ptr<IDownloadAlert>& Installed() {
    static std::shared_ptr<IDownloadAlert> s_Alert;
    return s_Alert;
}

} // namespace

void DownloadAlert::ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                              System::Action<> positiveCall, const std::string& negativeBtnName,
                              System::Action<> negativeCall) {
    // Held for the call, so a Set from inside an action is safe.
    if (const std::shared_ptr<IDownloadAlert> alert = Installed()) {
        alert->ShowAlert(title, message, positiveBtnName, std::move(positiveCall), negativeBtnName,
                         std::move(negativeCall));
        return;
    }
    KilnEngine::Debug::LogWarning(System::Format(kNoAlertWarning, negativeBtnName, message));
    // Runs before ShowAlert returns, so a caller must be ready for its negative action to fire
    // inside the call.
    if (negativeCall) negativeCall();
}

void DownloadAlert::Set(std::shared_ptr<IDownloadAlert> alert) {
    Installed() = std::move(alert);
}

void DownloadAlert::Reset() {
    Installed().reset();
}

} // namespace Networking
