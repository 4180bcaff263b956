#pragma once
// What the development server list needs of the asset manager:
// AssetsManager.LoadAssetAsync<T>(path, cacheLevel, callback, failedCallback).
// The loader finds the asset's bundle and calls exactly one of: onFound with
// the asset, onMissing with the path when the bundle holds no such asset, or
// neither when the bundle failed for good. Either may be called inside the
// call. Until the Lua-host step installs the asset manager there are no
// bundles, so the default calls neither.

#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Foundation::Seams {

// The asset manager's cache level Resident (kept until an explicit sweep).
inline constexpr int32_t kResidentCacheLevel = 4;

class ISettingsAssetLoader {
public:
    using FoundCallback = std::function<void(KilnEngine::Ref<KilnEngine::Object> asset)>;
    using MissingCallback = std::function<void(const std::string& path)>;

    virtual ~ISettingsAssetLoader() = default;
    virtual void LoadAssetAsync(const std::string& path, int32_t cacheLevel, FoundCallback onFound,
                                MissingCallback onMissing) = 0;
};

class SettingsAssetLoader {
public:
    static void LoadAssetAsync(const std::string& path, int32_t cacheLevel, ISettingsAssetLoader::FoundCallback onFound,
                               ISettingsAssetLoader::MissingCallback onMissing);
    // Null goes back to the default.
    static void Set(std::shared_ptr<ISettingsAssetLoader> loader);
    static void Reset();
};

} // namespace Foundation::Seams
