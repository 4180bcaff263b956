/*
 * Keeps loaded clips in a vector ordered by use and finds them by a linear search on the name. Put
 * reorders and evicts, while Take leaves the order alone, so a reused clip moves up only when it
 * is Put again.
 */
#include "client/audio/AudioClipPool.h"

#include "client/audio/AudioAssets.h"

#include <algorithm>

namespace Manager {

AudioClipPool::AudioClipPool() {
    m_Clips.reserve(POOL_COUNT + 1);
    m_ClipPathCache.reserve(kPathCacheRoom);
}

bool AudioClipPool::Put(const std::string& name, const KilnEngine::Ref<KilnEngine::AudioClip>& clip,
                        bool ownsReference) {
    if (!clip) return false;
    const auto same = std::find_if(m_Clips.begin(), m_Clips.end(), [&](const Entry& e) { return e.name == name; });
    if (same != m_Clips.end()) {
        std::rotate(m_Clips.begin(), same, same + 1); // most recently used first
        // The entry accepts the new clip only if its own has died and the caller owns a reference;
        // on false, an owned reference stays with the caller.
        if (m_Clips.front().clip || !ownsReference) return false;
        m_Clips.front().clip = clip;
        return true;
    }
    if (!ownsReference) return false;
    // Evicting before the insert keeps the limit: 32 entries drop to 31, and the new one makes 32.
    while (m_Clips.size() >= POOL_COUNT) {
        Entry last = std::move(m_Clips.back());
        m_Clips.pop_back();
        if (last.clip) AudioAssets::Current().UnLoadAsset(PathOf(last.name), true);
    }
    m_Clips.insert(m_Clips.begin(), Entry{clip, name});
    return true;
}

KilnEngine::Ref<KilnEngine::AudioClip> AudioClipPool::Take(const std::string& clipName) const {
    for (const Entry& entry : m_Clips)
        if (entry.name == clipName) return entry.clip ? entry.clip : KilnEngine::Ref<KilnEngine::AudioClip>{};
    return {};
}

const std::string& AudioClipPool::PathOf(const std::string& clipName) {
    auto found = m_ClipPathCache.find(clipName);
    if (found == m_ClipPathCache.end()) found = m_ClipPathCache.emplace(clipName, "Audio/" + clipName + ".ogg").first;
    return found->second;
}

std::vector<std::string> AudioClipPool::Names() const {
    std::vector<std::string> names;
    names.reserve(m_Clips.size());
    for (const Entry& entry : m_Clips) names.push_back(entry.name);
    return names;
}

} // namespace Manager
