#pragma once
// AudioAssets: what the audio manager needs of the asset layer, which sits
// above it: load an asset asynchronously, unload one, and give back one
// load's reference while keeping the loaded objects. The asset layer
// installs its implementation at start; until then nothing loads (every
// load fails at once). Main thread only; results arrive on the main thread.

#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Manager {

class IAudioAssets {
public:
    // The asset layer's cache levels the audio manager asks for.
    enum class CacheLevel : int32_t { Temp = 0, Normal = 2 };
    using Loaded = std::function<void(KilnEngine::Ref<KilnEngine::Object>)>;
    using Failed = std::function<void(const std::string& path)>;

    virtual ~IAudioAssets() = default;
    // Makes the asset loader ready (the audio manager asks when it wakes).
    virtual void Prepare() = 0;
    // Exactly one of the two callbacks runs, in a later frame or at once.
    virtual void LoadAssetAsync(const std::string& path, CacheLevel level, Loaded loaded, Failed failed) = 0;
    virtual void UnLoadAsset(const std::string& path, bool unloadLoadedObjects) = 0;
    virtual void ReleaseReference(const std::string& path) = 0;
};

class AudioAssets {
public:
    static IAudioAssets& Current();
    // Null goes back to the default.
    static void Set(std::shared_ptr<IAudioAssets> assets);
    static void Reset();
};

} // namespace Manager
