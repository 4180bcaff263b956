#pragma once
// Launch::DownloadAlertAdapter: the launcher's built-in alert box
// (UpdateHelper::ShowAlert) behind the package downloader's alert seam
// (Networking::DownloadAlert). An empty button name hides that button; a box
// that can't be shown (or would have no button) chooses the negative button at once, as the seam's
// neutral default does, so a download never waits for a box nobody sees.
// The executables install it at start-up, after the client services.
// Main thread only.

#include "client/download/DownloadAlert.h"

namespace Launch {

class DownloadAlertAdapter final : public Networking::IDownloadAlert {
public:
    static constexpr const char* kNotShownWarning = "DownloadAlertAdapter.ShowAlert, no alert box, chose '{0}': {1}";

    void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                   System::Action<> positiveCall, const std::string& negativeBtnName,
                   System::Action<> negativeCall) override;

    // Networking::DownloadAlert::Set with a new adapter.
    static void Install();
};

} // namespace Launch
