#include "startup/assets/seams/AssetsAlert.h"

#include "kiln/engine/Debug.h"

namespace Assets::Seams {

namespace {

class NoAlertBox final : public IAssetsAlert {
public:
    void ShowAlert(const std::string& title, const std::string& message, const std::string&, System::Action<>,
                   const std::optional<std::string>&, System::Action<>, bool) override {
        KilnEngine::Debug::LogWarning("AssetsAlert.ShowAlert> no alert box installed: " + title + " / " + message);
    }
};

std::shared_ptr<IAssetsAlert>& Installed() {
    static std::shared_ptr<IAssetsAlert> s_Alert = std::make_shared<NoAlertBox>();
    return s_Alert;
}

} // namespace

void AssetsAlert::ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                            System::Action<> positiveCall, const std::optional<std::string>& negativeBtnName,
                            System::Action<> negativeCall, bool dontDestroySelf) {
    std::shared_ptr<IAssetsAlert> alert = Installed();
    alert->ShowAlert(title, message, positiveBtnName, std::move(positiveCall), negativeBtnName,
                     std::move(negativeCall), dontDestroySelf);
}

void AssetsAlert::Set(std::shared_ptr<IAssetsAlert> alert) {
    Installed() = alert ? std::move(alert) : std::make_shared<NoAlertBox>();
}

void AssetsAlert::Reset() {
    Set(nullptr);
}

} // namespace Assets::Seams
