/*
 * Opens bundle files through one replaceable loader, by default the engine's asynchronous one. The
 * result travels back through the caller's done callback.
 */
#include "startup/assets/seams/BundleFileLoader.h"

#include "kiln/engine/assets/AsyncOperation.h"

namespace Assets::Seams {

namespace {

class EngineBundleFileLoader final : public IBundleFileLoader {
public:
    void LoadAsync(const std::string& path, Done done) override {
        std::shared_ptr<KilnEngine::AssetBundleCreateRequest> request = KilnEngine::AssetBundle::LoadFromFileAsync(path);
        request->AddCompletedHandler([done = std::move(done)](KilnEngine::AsyncOperation& operation) {
            // The cast is valid because this handler is attached only to the create request made
            // above. A null bundle is passed on unchanged.
            done(static_cast<KilnEngine::AssetBundleCreateRequest&>(operation).assetBundle());
        });
    }
};

std::shared_ptr<IBundleFileLoader>& Installed() {
    static std::shared_ptr<IBundleFileLoader> s_Loader = std::make_shared<EngineBundleFileLoader>();
    return s_Loader;
}

} // namespace

void BundleFileLoader::LoadAsync(const std::string& path, IBundleFileLoader::Done done) {
    std::shared_ptr<IBundleFileLoader> loader = Installed();
    loader->LoadAsync(path, std::move(done));
}

void BundleFileLoader::Set(std::shared_ptr<IBundleFileLoader> loader) {
    // Loads already started by the engine loader still complete, since their handlers capture done
    // and not the loader.
    Installed() = loader ? std::move(loader) : std::make_shared<EngineBundleFileLoader>();
}

void BundleFileLoader::Reset() {
    Set(nullptr);
}

} // namespace Assets::Seams
