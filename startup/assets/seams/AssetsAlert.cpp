/*
 * Sends alert requests to one shared, replaceable box. The holder creates the launcher's box on
 * first use, ShowAlert forwards to whatever is installed, and Set or Reset changes it for later
 * calls.
 */
#include "startup/assets/seams/AssetsAlert.h"

#include "startup/launch/UpdateHelper.h"

namespace Assets::Seams {

namespace {

class LauncherAlertBox final : public IAssetsAlert {
public:
    void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                   System::Action<> positiveCall, const std::optional<std::string>& negativeBtnName,
                   System::Action<> negativeCall, bool dontDestroySelf) override {
        Launch::UpdateHelper::ShowAlertLua(title, message, positiveBtnName, std::move(positiveCall), negativeBtnName,
                                           std::move(negativeCall), dontDestroySelf);
    }
};

// Returns a reference to the pointer itself, so Set can assign through it.
std::shared_ptr<IAssetsAlert>& Installed() {
    static std::shared_ptr<IAssetsAlert> s_Alert = std::make_shared<LauncherAlertBox>();
    return s_Alert;
}

} // namespace

void AssetsAlert::ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                            System::Action<> positiveCall, const std::optional<std::string>& negativeBtnName,
                            System::Action<> negativeCall, bool dontDestroySelf) {
    // Holding a copy keeps the box object alive even if a callback or nested call replaces it
    // before ShowAlert returns.
    std::shared_ptr<IAssetsAlert> alert = Installed();
    alert->ShowAlert(title, message, positiveBtnName, std::move(positiveCall), negativeBtnName,
                     std::move(negativeCall), dontDestroySelf);
}

void AssetsAlert::Set(std::shared_ptr<IAssetsAlert> alert) {
    // Null becomes a new default here, which is why ShowAlert can call through the pointer without
    // a check.
    Installed() = alert ? std::move(alert) : std::make_shared<LauncherAlertBox>();
}

void AssetsAlert::Reset() {
    Set(nullptr);
}

} // namespace Assets::Seams
