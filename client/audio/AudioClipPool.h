#pragma once
// AudioClipPool: the loaded clips the audio shells share, most recently
// used first, at most POOL_COUNT. Each pooled clip holds one load reference
// of its asset; the clip that drops out at the end gives it back through
// AudioAssets::UnLoadAsset(path, true). Also caches each clip name's asset
// path ("Audio/{0}.ogg"). Main thread only.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/AudioClip.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace Manager {

class AudioClipPool {
public:
    static constexpr size_t POOL_COUNT = 32;
    static constexpr size_t kPathCacheRoom = 64;

    AudioClipPool();

    // Puts a clip in. A clip of the same name already pooled moves to the
    // front (the others keep their order) and nothing is added; with `ownsReference` false (the clip came
    // from the pool) an absent clip is not added either, as it holds no
    // reference to hand over. Whether the pool took the clip's reference.
    // A pooled clip that died meanwhile gives its place to the new one.
    bool Put(const std::string& clipName, const KilnEngine::Ref<KilnEngine::AudioClip>& clip, bool ownsReference);
    // The live pooled clip of that name (it stays pooled), or null.
    KilnEngine::Ref<KilnEngine::AudioClip> Take(const std::string& clipName) const;
    // "Audio/{name}.ogg", cached per name.
    const std::string& PathOf(const std::string& clipName);

    size_t Count() const noexcept { return m_Clips.size(); }
    // Names from most to least recently used.
    std::vector<std::string> Names() const;

private:
    struct Entry {
        KilnEngine::Ref<KilnEngine::AudioClip> clip;
        std::string name;
    };

    std::vector<Entry> m_Clips;
    std::unordered_map<std::string, std::string> m_ClipPathCache;
};

} // namespace Manager
