#pragma once
// UC.Sound.TolvaneAudioClick: plays (or, with the prefix "Stop_", stops) a sound
// event of the audio manager at one moment its screen template chose: a
// click (only while its object carries no button or an enabled
// interactable one), start, enable, disable or destruction. A "Play_"
// prefix is dropped; any other name plays as it stands. Without an audio
// manager nothing plays.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

#include <cstdint>
#include <string>

namespace UC::Sound {

enum class TolvaneEventTriggerType : int32_t {
    TolvaneClickTrigger = 0, StartTrigger = 1, EnableTrigger = 2, DisableTrigger = 3, DestroyTrigger = 4,
};

class TolvaneAudioClick : public KilnEngine::MonoBehaviour, public KilnEngine::EventSystems::IPointerClickHandler {
public:
    static constexpr const char* TypeName = "UC.Sound.TolvaneAudioClick";

    TolvaneEventTriggerType m_tolvaneEventType = TolvaneEventTriggerType::TolvaneClickTrigger;
    std::string m_eventName;
    bool isStop = false;

    void Awake() override;
    void Start() override { At(TolvaneEventTriggerType::StartTrigger); }
    void OnEnable() override { At(TolvaneEventTriggerType::EnableTrigger); }
    void OnDisable() override { At(TolvaneEventTriggerType::DisableTrigger); }
    void OnDestroy() override { At(TolvaneEventTriggerType::DestroyTrigger); }
    void OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) override;

private:
    void At(TolvaneEventTriggerType moment);
};

} // namespace UC::Sound
