#pragma once
// What the package downloader needs of the launcher's alert box: a message
// box with a title, a message and two buttons, each running its action when
// pressed, closed after a choice. The launcher installs its built-in box
// (UpdateHelper.ShowAlert) at start-up; tests install a recorder.
//
// Without an installed box there is nobody to ask, so the neutral default
// logs the message as a warning and chooses the negative button at once:
// a download that cannot be confirmed fails instead of waiting forever.

#include "kiln/base/Delegate.h"

#include <memory>
#include <string>

namespace Networking {

class IDownloadAlert {
public:
    virtual ~IDownloadAlert() = default;
    virtual void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                           System::Action<> positiveCall, const std::string& negativeBtnName,
                           System::Action<> negativeCall) = 0;
};

class DownloadAlert {
public:
    static constexpr const char* kNoAlertWarning = "DownloadAlert.ShowAlert, no alert box installed, chose '{0}': {1}";

    static void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                          System::Action<> positiveCall, const std::string& negativeBtnName,
                          System::Action<> negativeCall);
    // Null goes back to the neutral default.
    static void Set(std::shared_ptr<IDownloadAlert> alert);
    static void Reset();
};

} // namespace Networking
