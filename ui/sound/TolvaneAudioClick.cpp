/*
 * Turns a click or one moment in an object's life into a request to play or stop a named sound.
 * Each callback passes its own moment to At, which lets through only the one equal to
 * m_tolvaneEventType. Awake has to run first, since it settles the name and isStop.
 */
#include "ui/sound/TolvaneAudioClick.h"

#include "ui/seams/SfxEvents.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Button.h"

#include <string_view>

namespace UC::Sound {

using namespace KilnEngine;

namespace {

constexpr std::string_view kPlay = "Play_";
constexpr std::string_view kStop = "Stop_";

} // namespace

void TolvaneAudioClick::Awake() {
    // At most one prefix is removed: "Stop_Play_x" becomes a stop of "Play_x".
    if (m_eventName.starts_with(kPlay)) {
        m_eventName.erase(0, kPlay.size());
    } else if (m_eventName.starts_with(kStop)) {
        isStop = true;
        m_eventName.erase(0, kStop.size());
    }
}

void TolvaneAudioClick::OnPointerClick(EventSystems::PointerEventData&) {
    const Ref<UI::Button> button = GetComponent<UI::Button>();
    if (button && !(button->enabled() && button->interactable())) return;
    At(TolvaneEventTriggerType::TolvaneClickTrigger);
}

void TolvaneAudioClick::At(TolvaneEventTriggerType moment) {
    if (moment != m_tolvaneEventType) return;
    Seams::SfxEvents* events = Seams::SfxEvents::Instance();
    if (!events) return;
    if (isStop)
        events->StopSFX(m_eventName);
    else
        events->PlaySFX(m_eventName);
}

} // namespace UC::Sound
