/*
 * Routes asset requests to the installed loader; the default one drops them.
 */
#include "foundation/config/seams/SettingsAssetLoader.h"

namespace Foundation::Seams {

namespace {

class NoAssets final : public ISettingsAssetLoader {
public:
    // Neither callback runs, so a caller must not block waiting for an answer.
    void LoadAssetAsync(const std::string&, int32_t, FoundCallback, MissingCallback) override {}
};

std::shared_ptr<ISettingsAssetLoader>& Installed() {
    static std::shared_ptr<ISettingsAssetLoader> s_Loader = std::make_shared<NoAssets>();
    return s_Loader;
}

} // namespace

void SettingsAssetLoader::LoadAssetAsync(const std::string& path, int32_t cacheLevel,
                                         ISettingsAssetLoader::FoundCallback onFound,
                                         ISettingsAssetLoader::MissingCallback onMissing) {
    // A copy, because a callback may run inside the call and install another loader, which could
    // otherwise destroy this one while it is still working.
    std::shared_ptr<ISettingsAssetLoader> loader = Installed();
    loader->LoadAssetAsync(path, cacheLevel, std::move(onFound), std::move(onMissing));
}

void SettingsAssetLoader::Set(std::shared_ptr<ISettingsAssetLoader> loader) {
    Installed() = loader ? std::move(loader) : std::make_shared<NoAssets>();
}

void SettingsAssetLoader::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
