#pragma once
// Sdk.DouYin.DYAudioShell: the audio manager's shell for the Douyin host,
// whose sounds the host's own audio plays (DYAudioPlayer). It counts start
// delay and fade frames, tells the manager when a sound that lowers the
// music starts or ends, and gives itself back to the manager's pool when the
// sound is over. The player's volume is the product of the shell's factors
// (volume, the row's volume_scale/100, fade, music lowering), written with
// the mute whenever one of them changes.
//
// Players are pooled process-wide by clip name, so a clip played again
// reuses its loaded host audio. The pool holds each player once, in
// `_cache` and `_cacheList` alike; a player stays pooled while a shell uses
// it, and a second shell playing the same clip meanwhile gets a player of
// its own. Past MAX_CACHE_COUNT players the pool keeps the 30 played last;
// the players it lets go of are destroyed through the host unless a shell
// still uses them (those come back when their shell recycles).
//
// Made by the audio manager's shell factory when a Douyin host is installed
// and AudioManager::UseHostAudioPlayer is set. Not for Lua. Main thread only.

#include "client/audio/IAudioShell.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Sdk::DouYin {

class DYAudioPlayer;

class DYAudioShell final : public Manager::IAudioShell, public std::enable_shared_from_this<DYAudioShell> {
public:
    static inline int MAX_CACHE_COUNT = 50;

    explicit DYAudioShell(bool isBGM);

    bool isFadeOut() const override { return m_IsFadeOut; }
    void set_isFadeOut(bool value) override { m_IsFadeOut = value; }
    void Init(bool mute, float volume, float effectOnBgmVolume) override;
    void Play(std::shared_ptr<const Manager::AudioConfigStruct> config, const std::string& clipName,
              int delayFrame) override;
    void DoFade(int fadeFrame, bool fadeout) override;
    void OnUpdate() override;
    void Stop() override { RecycleSelf(); }
    void SetMute(bool mute) override;
    void SetVolume(float volume) override;
    void SetEffectOnBgmVolume(float effect) override;
    const std::string& GetClipName() const override { return _clipName; }
    const std::shared_ptr<const Manager::AudioConfigStruct>& GetAudioConfig() const override { return _audioConfig; }
    void RecycleSelf() override;

    // Destroys every pooled player no shell uses and empties the pool.
    static void ClearAllCache();

    // --- inspection ---
    bool IsRecycled() const noexcept { return _isRecycled; }
    float FadeVolumeScale() const noexcept { return _fadeVolumeScale; }
    const std::shared_ptr<DYAudioPlayer>& Player() const noexcept { return _player; }
    static size_t CacheCount();
    static const std::vector<std::shared_ptr<DYAudioPlayer>>& CacheList();
    static std::shared_ptr<DYAudioPlayer> Pooled(const std::string& key);
    // Empties the pool without host calls and restores MAX_CACHE_COUNT.
    static void ResetForTests();

private:
    static void PoolContext(const std::string& key, std::shared_ptr<DYAudioPlayer> player);
    static std::shared_ptr<DYAudioPlayer> TryGetFromPool(const std::string& key);
    // Drops a player from the pool's list; destroys it when no shell uses it.
    static void LetGo(const std::shared_ptr<DYAudioPlayer>& player);

    void StartSound();
    void ApplyVolume();
    bool LowersMusic() const;
    void CheckMusicLowering() const;

    std::string _clipName;
    bool _isBgm;
    bool _mute = true;
    float _volume = 1.0f;
    int _needDelayFrame = 0;
    int _curDelayFrame = 0;
    bool m_IsFadeOut = false;
    float _fadeSpeed = 0.0f;
    int _needFadeFrame = 0;
    bool _isRecycled = true;
    std::shared_ptr<const Manager::AudioConfigStruct> _audioConfig;
    float _configVolumeScale = 1.0f;
    float _fadeVolumeScale = 1.0f;
    float _effectOnBgmVolume = 1.0f;
    std::shared_ptr<DYAudioPlayer> _player;
};

} // namespace Sdk::DouYin
