#pragma once
// UC.Sound.ClickSfx: plays its clip as an overlapping one-shot on one audio
// source shared by every click sound, the one on the main camera's object
// (added there when missing; found again after that camera is gone).
// Silent without a clip or a main camera.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

namespace KilnEngine {
class AudioClip;
class AudioSource;
}

namespace UC::Sound {

class ClickSfx : public KilnEngine::MonoBehaviour, public KilnEngine::EventSystems::IPointerClickHandler {
public:
    static constexpr const char* TypeName = "UC.Sound.ClickSfx";

    KilnEngine::Ref<KilnEngine::AudioClip> Clip;

    static KilnEngine::Ref<KilnEngine::AudioSource> AudioSrc();
    void OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) override;
};

} // namespace UC::Sound
