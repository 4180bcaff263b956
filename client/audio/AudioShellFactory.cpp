/*
 * Gives the manager a new shell from the first source that can supply one; Create, Set and Reset
 * share the installed factory through one function-local static.
 */
#include "client/audio/AudioShellFactory.h"

#include "client/audio/AudioManager.h"
#include "client/audio/AudioShell.h"
#include "client/minigame/douyin/DYAudioShell.h"
#include "client/minigame/douyin/DYSdk.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/audio/AudioSource.h"

namespace Manager {

namespace {
std::shared_ptr<IAudioShellFactory>& Installed() {
    static std::shared_ptr<IAudioShellFactory> installed;
    return installed;
}
} // namespace

AudioShellPtr AudioShellFactory::Create(AudioManager& manager, bool isBgm) {
    // An installed factory may return null for a shell it does not want to make; the choice then
    // falls through to the ones below.
    if (const std::shared_ptr<IAudioShellFactory>& factory = Installed())
        if (AudioShellPtr shell = factory->CreateShell(manager, isBgm)) return shell;
    if (AudioManager::UseHostAudioPlayer && Sdk::DouYin::DYSdk::Link().HasHost())
        return std::make_shared<Sdk::DouYin::DYAudioShell>(isBgm);
    return CreateEngineShell(manager, isBgm);
}

AudioShellPtr AudioShellFactory::CreateEngineShell(AudioManager& manager, bool isBgm) {
    KilnEngine::Ref<KilnEngine::SceneObject> host = manager.ChannelObject(isBgm);
    KilnEngine::Ref<KilnEngine::AudioSource> source;
    // Without a channel object the source stays null. AudioShell accepts that: it gets its clip,
    // plays nothing and recycles itself on the step after.
    if (host) {
        source = host->AddComponent<KilnEngine::AudioSource>();
        source->set_playOnAwake(false);
    }
    return std::make_shared<AudioShell>(KilnEngine::Ref<AudioManager>(&manager), std::move(source), isBgm,
                                        manager.ClipPool());
}

void AudioShellFactory::Set(std::shared_ptr<IAudioShellFactory> factory) { Installed() = std::move(factory); }

void AudioShellFactory::Reset() { Installed().reset(); }

} // namespace Manager
