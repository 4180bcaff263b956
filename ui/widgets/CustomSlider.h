/*
 * Adds a release event to the slider, raised after the base class has handled the release and
 * emptied when the slider is destroyed.
 */
#pragma once
// UC.Slider_.CustomSlider: a slider that raises onPointerUp once per pointer
// release on it, after the slider's own handling.

#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/ui/Slider.h"

#include <memory>

namespace UC::Slider_ {

class CustomSlider : public KilnEngine::UI::Slider {
public:
    using PlainEvent = KilnEngine::Events::KilnEvent<>;
    static constexpr const char* TypeName = "UC.Slider_.CustomSlider";

    CustomSlider() = default;
    // The copy gets an event object of its own. Copying the pointer would make both sliders raise,
    // and on destruction empty, the same event.
    CustomSlider(const CustomSlider& other)
        : Slider(other), m_OnPointerUp(std::make_shared<PlainEvent>(*other.m_OnPointerUp)) {}

    const std::shared_ptr<PlainEvent>& onPointerUp() const noexcept { return m_OnPointerUp; }

    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override {
        Slider::OnPointerUp(eventData);
        m_OnPointerUp->Invoke();
    }
    void OnDestroy() override {
        Slider::OnDestroy();
        // Callers may still hold the shared event after the slider is gone, so its listeners are
        // dropped here.
        m_OnPointerUp->RemoveAllListeners();
    }

private:
    std::shared_ptr<PlainEvent> m_OnPointerUp = std::make_shared<PlainEvent>();
};

} // namespace UC::Slider_
