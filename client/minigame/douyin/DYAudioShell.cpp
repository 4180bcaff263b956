/*
 * Plays one sound at a time through a pooled DYAudioPlayer and adds delay, fading and volume
 * scaling. Init must come before a recycled shell is used again, then Play takes a player from the
 * pool or binds a new one, and OnUpdate counts down the delay, steps the fade and notices the end.
 * RecycleSelf returns the player to the pool shared by all shells and the shell to the
 * AudioManager. A player stays listed in the pool while in use, so its in-use flag decides whether
 * it may be taken or destroyed.
 */
#include "client/minigame/douyin/DYAudioShell.h"

#include "client/audio/AudioManager.h"
#include "client/minigame/douyin/DYAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Sdk::DouYin {

namespace {
constexpr int32_t kNoLowering = 100;
constexpr float kPercent = 0.01f;
constexpr float kKeepShare = 0.6f;

// `cache` holds one player per clip name and `list` holds the same players for eviction by age.
// Both change together: a player in one but not the other would never be evicted or never be
// found.
struct PlayerPool {
    std::map<std::string, std::shared_ptr<DYAudioPlayer>> cache;
    std::vector<std::shared_ptr<DYAudioPlayer>> list;
};

PlayerPool& Pool() {
    // Never destroyed: shells held elsewhere may pool their players at exit.
    static auto* pool = new PlayerPool();
    return *pool;
}

bool Loops(const std::shared_ptr<const Manager::AudioConfigStruct>& config) { return config && config->loop != 0; }
} // namespace

DYAudioShell::DYAudioShell(bool isBGM) : _isBgm(isBGM) {}

void DYAudioShell::Init(bool mute, float volume, float effectOnBgmVolume) {
    m_IsFadeOut = false;
    // Nothing else clears this flag; without Init, OnUpdate would ignore a recycled shell even
    // after Play.
    _isRecycled = false;
    _needFadeFrame = 0;
    _fadeVolumeScale = 1.0f;
    _mute = mute;
    _volume = volume;
    _effectOnBgmVolume = effectOnBgmVolume;
    ApplyVolume();
}

void DYAudioShell::Play(std::shared_ptr<const Manager::AudioConfigStruct> config, const std::string& clipName,
                        int delayFrame) {
    // A play over a play: the earlier sound ends and its player goes back.
    if (_player) {
        _player->Stop();
        // Has to happen before _clipName is overwritten, as the player is pooled under the old
        // name. It also comes before the pool is searched, so replaying the same clip can take
        // this player straight back.
        PoolContext(_clipName, std::move(_player));
        _player = nullptr;
    }
    _audioConfig = std::move(config);
    _needDelayFrame = std::max(delayFrame, 0);
    _curDelayFrame = 0;
    // The row's scale is a percentage: 80 gives 0.8.
    _configVolumeScale = _audioConfig ? static_cast<float>(_audioConfig->volume_scale) * kPercent : 1.0f;
    _clipName = clipName;
    const float volume = _volume * _configVolumeScale * _fadeVolumeScale * _effectOnBgmVolume;
    std::shared_ptr<DYAudioPlayer> player = TryGetFromPool(clipName);
    if (!player) {
        player = std::make_shared<DYAudioPlayer>();
        player->Bind(_audioConfig, clipName, volume);
    } else if (Loops(player->config()) != Loops(_audioConfig)) {
        // Another row of the same clip that loops otherwise: its host audio is made again.
        player->Bind(_audioConfig, clipName, volume);
    }
    // From here the pool neither hands this player to another shell nor destroys it.
    player->set_inUse(true);
    player->Reuse();
    _player = std::move(player);
    ApplyVolume();
    if (_needDelayFrame > 0) return;
    if (_player->isReady()) StartSound();
    else _needDelayFrame = 1; // retried in the next update
}

void DYAudioShell::DoFade(int fadeFrame, bool fadeout) {
    fadeFrame = std::max(fadeFrame, 0);
    m_IsFadeOut = fadeout;
    _fadeVolumeScale = fadeout ? 1.0f : 0.0f;
    // Over 0 frames the speed is infinite: the next step completes the fade.
    const float speed = fadeFrame > 0 ? 1.0f / static_cast<float>(fadeFrame) : std::numeric_limits<float>::infinity();
    _fadeSpeed = fadeout ? -speed : speed;
    // A fade-out during the delay has nothing to fade, so the shell ends at once. The test also
    // holds at 0 and 0, before the first update after an undelayed start.
    if (fadeout && _needDelayFrame >= _curDelayFrame) {
        RecycleSelf();
        return;
    }
    // One step more than the fade needs, to absorb rounding. Over 4 frames the speed is 0.25: the
    // fourth step brings a fade-out to 0, and the fifth stays clamped there and recycles the
    // shell.
    _needFadeFrame = fadeFrame + 1;
    ApplyVolume();
}

void DYAudioShell::OnUpdate() {
    if (_isRecycled) return;
    // Counting stops once the delay is over (a long-playing shell never wraps).
    if (_curDelayFrame <= _needDelayFrame) ++_curDelayFrame;
    // A delay of 2 counts 1, 2, 3 and passes at the third update. If the player is not ready then,
    // the counter stays at 3 and each later update tries again.
    if (_needDelayFrame >= _curDelayFrame) return;
    if (!_player || !_player->isReady()) return;
    if (_needDelayFrame != 0) {
        // Cleared so that the sound starts once; later updates take the fade branch instead.
        _needDelayFrame = 0;
        StartSound();
    } else if (_needFadeFrame > 0) {
        --_needFadeFrame;
        _fadeVolumeScale = std::clamp(_fadeVolumeScale + _fadeSpeed, 0.0f, 1.0f);
        ApplyVolume();
        if (m_IsFadeOut && _needFadeFrame == 0) {
            RecycleSelf();
            return;
        }
    }
    if (_player && _player->isStop()) RecycleSelf();
}

void DYAudioShell::SetMute(bool mute) {
    _mute = mute;
    ApplyVolume();
}

void DYAudioShell::SetVolume(float volume) {
    _volume = volume;
    ApplyVolume();
}

void DYAudioShell::SetEffectOnBgmVolume(float effect) {
    _effectOnBgmVolume = effect;
    ApplyVolume();
}

void DYAudioShell::RecycleSelf() {
    // Ending twice would hand the same shell to the manager twice.
    if (_isRecycled) return;
    _needDelayFrame = 0;
    _curDelayFrame = 0;
    _needFadeFrame = 0;
    _fadeSpeed = 0.0f;
    m_IsFadeOut = false;
    _isRecycled = true;
    _configVolumeScale = 1.0f;
    _fadeVolumeScale = 1.0f;
    _effectOnBgmVolume = 1.0f;
    if (_player) {
        _player->Stop();
        PoolContext(_clipName, std::move(_player));
        _player = nullptr;
    }
    // Keeps itself alive while the manager moves it into its pool.
    std::shared_ptr<DYAudioShell> self = shared_from_this();
    // Read before the handover, so that it describes the sound that just ended. The music check
    // follows the handover, when the manager has this shell back.
    const bool lowered = LowersMusic();
    if (Manager::AudioManager* manager = Manager::AudioManager::GetInstance().TryGet()) {
        static const std::string kNoEvent;
        manager->RecyCleAudioShell(self, _audioConfig ? _audioConfig->id : kNoEvent, _isBgm);
        if (lowered) manager->CheckEffectOnBgmVolume();
    }
}

void DYAudioShell::StartSound() {
    _player->Play();
    CheckMusicLowering();
}

void DYAudioShell::ApplyVolume() {
    if (!_player) return;
    // The factors multiply: volume 0.8, row scale 0.5, fade 1 and music effect 0.5 give 0.2. The
    // player drops unchanged values, so calling this after every change is cheap.
    _player->set_Volume(static_cast<double>(_volume * _configVolumeScale * _fadeVolumeScale * _effectOnBgmVolume));
    _player->set_Mute(_mute);
}

bool DYAudioShell::LowersMusic() const {
    return !_isBgm && _audioConfig && _audioConfig->effect_on_bgm_volume != kNoLowering;
}

void DYAudioShell::CheckMusicLowering() const {
    if (!LowersMusic()) return;
    if (Manager::AudioManager* manager = Manager::AudioManager::GetInstance().TryGet())
        manager->CheckEffectOnBgmVolume();
}

// --- the player pool ---

std::shared_ptr<DYAudioPlayer> DYAudioShell::TryGetFromPool(const std::string& key) {
    auto found = Pool().cache.find(key);
    // A clip already sounding gives null, so a second shell playing it gets a player of its own.
    if (found == Pool().cache.end() || found->second->inUse()) return nullptr;
    return found->second;
}

void DYAudioShell::LetGo(const std::shared_ptr<DYAudioPlayer>& player) {
    std::vector<std::shared_ptr<DYAudioPlayer>>& list = Pool().list;
    list.erase(std::remove(list.begin(), list.end(), player), list.end());
    // A player still in use is only forgotten here; its shell pools it again when done.
    if (!player->inUse()) player->Destroy();
}

void DYAudioShell::PoolContext(const std::string& key, std::shared_ptr<DYAudioPlayer> player) {
    if (!player) return;
    PlayerPool& pool = Pool();
    player->set_inUse(false);
    std::shared_ptr<DYAudioPlayer>& slot = pool.cache[key];
    // Two shells playing one clip bring back two players for one slot: the later one takes it, and
    // the earlier is let go so that it does not linger in the list.
    if (slot != player) {
        if (std::shared_ptr<DYAudioPlayer> earlier = std::exchange(slot, player)) LetGo(earlier);
    }
    if (std::find(pool.list.begin(), pool.list.end(), player) == pool.list.end()) pool.list.push_back(player);
    if (pool.cache.size() <= static_cast<size_t>(std::max(MAX_CACHE_COUNT, 0))) return;
    // Latest played first, so the back of the list is the one to evict.
    std::stable_sort(pool.list.begin(), pool.list.end(),
                     [](const auto& a, const auto& b) { return a->lastPlayTime() > b->lastPlayTime(); });
    // In single precision 50 x 0.6 is a little above 30: the list keeps 30.
    const size_t keep = static_cast<size_t>(std::ceil(static_cast<float>(MAX_CACHE_COUNT) * kKeepShare));
    // With a limit of 50, the 51st clip triggers a trim, `keep` is 31, and the loop stops at 30
    // players. The gap leaves room for 20 more clips before the next trim.
    while (!pool.list.empty() && pool.list.size() >= keep) {
        std::shared_ptr<DYAudioPlayer> evicted = std::move(pool.list.back());
        pool.list.pop_back();
        auto entry = pool.cache.find(evicted->key());
        // Erases the slot only while it still holds this very player, so another player under the
        // same key is kept.
        if (entry != pool.cache.end() && entry->second == evicted) pool.cache.erase(entry);
        if (!evicted->inUse()) evicted->Destroy();
    }
}

void DYAudioShell::ClearAllCache() {
    PlayerPool& pool = Pool();
    // Players in use keep sounding; they are dropped from the pool and enter it again when their
    // shells return them.
    for (const std::shared_ptr<DYAudioPlayer>& player : pool.list)
        if (!player->inUse()) player->Destroy();
    pool.list.clear();
    pool.cache.clear();
}

size_t DYAudioShell::CacheCount() { return Pool().cache.size(); }

const std::vector<std::shared_ptr<DYAudioPlayer>>& DYAudioShell::CacheList() { return Pool().list; }

std::shared_ptr<DYAudioPlayer> DYAudioShell::Pooled(const std::string& key) {
    auto found = Pool().cache.find(key);
    return found == Pool().cache.end() ? nullptr : found->second;
}

void DYAudioShell::ResetForTests() {
    // Unlike ClearAllCache, this drops the players without Destroy, so the host is told nothing.
    Pool().list.clear();
    Pool().cache.clear();
    MAX_CACHE_COUNT = 50;
}

} // namespace Sdk::DouYin
