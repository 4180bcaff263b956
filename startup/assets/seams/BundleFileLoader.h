#pragma once
// How the bundle loader opens a bundle file asynchronously on targets other
// than the web: the default is AssetBundle::LoadFromFileAsync, completing on
// a later frame on the main thread. `done` gets the bundle, or null when the
// file could not be opened (the engine logged why); it is called once, on
// the main thread, never within LoadAsync. Tests install a loader whose
// completions they release in any order.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AssetBundle.h"

#include <functional>
#include <memory>
#include <string>

namespace Assets::Seams {

class IBundleFileLoader {
public:
    using Done = std::function<void(KilnEngine::Ref<KilnEngine::AssetBundle> bundle)>;

    virtual ~IBundleFileLoader() = default;
    virtual void LoadAsync(const std::string& path, Done done) = 0;
};

class BundleFileLoader {
public:
    static void LoadAsync(const std::string& path, IBundleFileLoader::Done done);
    // Null goes back to the engine's loader.
    static void Set(std::shared_ptr<IBundleFileLoader> loader);
    static void Reset();
};

} // namespace Assets::Seams
