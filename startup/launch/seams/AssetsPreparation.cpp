/*
 * Keeps one replaceable preparation and forwards Prepare to it. Installed creates the default on
 * first use, and Set replaces null with a fresh default, so the slot is not left empty by either.
 */
#include "startup/launch/seams/AssetsPreparation.h"

#include <utility>

namespace Launch::Seams {

namespace {

class NothingToPrepare final : public IAssetsPreparation {
public:
    void Prepare(System::Action<> callback) override {
        // An empty callback is allowed and skipped; otherwise it runs before Prepare returns.
        if (!callback.IsNull()) callback.Invoke();
    }
};

std::shared_ptr<IAssetsPreparation>& Installed() {
    static std::shared_ptr<IAssetsPreparation> s_Preparation = std::make_shared<NothingToPrepare>();
    return s_Preparation;
}

} // namespace

void AssetsPreparation::Prepare(System::Action<> callback) {
    // Held for the call: the callback may install another preparation.
    std::shared_ptr<IAssetsPreparation> preparation = Installed();
    preparation->Prepare(std::move(callback));
}

void AssetsPreparation::Set(std::shared_ptr<IAssetsPreparation> preparation) {
    Installed() = preparation ? std::move(preparation) : std::make_shared<NothingToPrepare>();
}

void AssetsPreparation::Reset() { Set(nullptr); }

} // namespace Launch::Seams
