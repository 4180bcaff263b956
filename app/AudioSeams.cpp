/*
 * Hands audio requests from the UI and the Lua host to the audio manager through the seams set
 * here. The adapters hold no pointer to a manager but ask for the instance on each call, so they
 * may be installed before it wakes and may outlive it.
 */
#include "app/AudioSeams.h"

#include "client/audio/AudioManager.h"
#include "startup/lua/seams/AudioConfigs.h"
#include "ui/seams/AudioEvents.h"
#include "ui/seams/SfxEvents.h"

#include <memory>
#include <string>

namespace App {

namespace {

using Manager::AudioManager;

// One object serves both UI seams: their play and stop calls are the same.
class ManagerAudioEvents final : public UC::Seams::AudioEvents, public UC::Seams::SfxEvents {
public:
    void PlaySFX(const std::string& eventName) override {
        if (AudioManager* manager = AudioManager::GetInstance().TryGet()) manager->PlaySFX(eventName);
    }
    void StopSFX(const std::string& eventName) override {
        if (AudioManager* manager = AudioManager::GetInstance().TryGet()) manager->StopSFX(eventName);
    }
    void StopBGM() override {
        if (AudioManager* manager = AudioManager::GetInstance().TryGet()) manager->StopBGM();
    }
};

class ManagerAudioConfigs final : public LuaFramework::Seams::IAudioConfigs {
public:
    void LoadAudioConfigs() override {
        if (AudioManager* manager = AudioManager::GetInstance().TryGet()) manager->LoadAudioConfigs();
    }
};

} // namespace

void InstallAudioSeams() {
    // Both UI seams share this one object through the shared pointer, so resetting one of them
    // leaves the other working.
    auto events = std::make_shared<ManagerAudioEvents>();
    UC::Seams::AudioEvents::Set(events);
    UC::Seams::SfxEvents::Set(events);
    LuaFramework::Seams::AudioConfigs::Set(std::make_shared<ManagerAudioConfigs>());
}

// Undoes the install seam by seam; a manager that is awake is not touched.
void ResetAudioSeams() {
    UC::Seams::AudioEvents::Reset();
    UC::Seams::SfxEvents::Reset();
    LuaFramework::Seams::AudioConfigs::Reset();
}

} // namespace App
