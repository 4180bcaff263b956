/*
 * Shows a downloader's question in the launcher's box and, when no box results, logs a warning and
 * answers with the negative action itself.
 */
#include "startup/launch/DownloadAlertAdapter.h"

#include "startup/launch/UpdateHelper.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <memory>
#include <optional>

namespace Launch {

namespace {

// The box hides a button only for a null label, so an empty name has to become nullopt.
std::optional<std::string> Label(const std::string& name) {
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

} // namespace

void DownloadAlertAdapter::ShowAlert(const std::string& title, const std::string& message,
                                     const std::string& positiveBtnName, System::Action<> positiveCall,
                                     const std::string& negativeBtnName, System::Action<> negativeCall) {
    // Kept for the fallback: the box takes its own copies.
    System::Action<> fallback = negativeCall;
    // A box without a button could never be closed.
    const bool answerable = !positiveBtnName.empty() || !negativeBtnName.empty();
    // Stays null when both names are empty, so that case and a box that failed to open share the
    // fallback below. With "" and "", ShowAlert is never called and negativeCall runs at once.
    KilnEngine::Ref<AlertPanel> box;
    if (answerable)
        box = UpdateHelper::ShowAlert(title, message, Label(positiveBtnName), std::move(positiveCall),
                                      Label(negativeBtnName), std::move(negativeCall), false);
    if (box) return;
    KilnEngine::Debug::LogWarning(System::Format(kNotShownWarning, negativeBtnName, message));
    if (fallback) fallback();
}

void DownloadAlertAdapter::Install() { Networking::DownloadAlert::Set(std::make_shared<DownloadAlertAdapter>()); }

} // namespace Launch
