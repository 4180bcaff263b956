#pragma once
// UC.LongPressButton: a button that raises onLongPress once the primary
// pointer has been held on it for LongPressDuration seconds of real time
// (checked each frame, so the first frame at or after it), clears its look
// at once and swallows the click of that press. onLongPress is a plain
// event without arguments, the type scripts know. Leaving the button cancels a
// pending long press. Without listeners the click is swallowed all the same.

#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/ui/Button.h"

#include <memory>

namespace UC {

class LongPressButton : public KilnEngine::UI::Button {
public:
    using LongPressEvent = KilnEngine::Events::KilnEvent<>;
    static constexpr const char* TypeName = "UC.LongPressButton";

    LongPressButton() = default;
    LongPressButton(const LongPressButton& other)
        : Button(other),
          LongPressDuration(other.LongPressDuration),
          _onLongPress(std::make_shared<LongPressEvent>(*other._onLongPress)) {}

    float LongPressDuration = 0.9f;

    const std::shared_ptr<LongPressEvent>& onLongPress() const noexcept { return _onLongPress; }
    void set_onLongPress(std::shared_ptr<LongPressEvent> value) { _onLongPress = std::move(value); }

    void Update() override;
    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override;

private:
    bool _handled = false;
    std::shared_ptr<LongPressEvent> _onLongPress = std::make_shared<LongPressEvent>();
    bool _pressed = false;
    float _pressedTime = 0.0f;
};

} // namespace UC
