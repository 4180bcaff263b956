#pragma once
// Slider: a value between minValue and maxValue (progress bars, volume).
//
// - The value is always clamped to [minValue, maxValue] and, with
//   wholeNumbers, rounded. Setting it (or changing the bounds so that it
//   moves) raises onValueChanged with the new value, and only when the
//   stored value really changed; SetValueWithoutNotify never raises it.
//   NaN is ignored.
// - normalizedValue is the value as a fraction of the range (0 when the
//   bounds are equal).
// - fillRect and handleRect, when set, follow the value: the fill's anchors
//   span 0..normalizedValue along the direction (or its Image's fillAmount
//   is set when that image is Filled), the handle's anchors sit at
//   normalizedValue.
// - Pointer input (primary button, while interactable): a press on the
//   handle grabs it where it was hit; a press elsewhere in the handle's (or
//   fill's) parent rect jumps the value there; dragging moves it along the
//   direction. Drags start at once (no drag threshold).

#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/Selectable.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class Slider : public Selectable,
               public EventSystems::IDragHandler,
               public EventSystems::IInitializePotentialDragHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Slider";

    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    class SliderEvent : public Events::KilnEvent<float> {};

    Slider() = default;
    // Copies start without run-time listeners (see Button).
    Slider(const Slider& other);

    float value() const noexcept { return m_Value; }
    void set_value(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float minValue() const noexcept { return m_MinValue; }
    void set_minValue(float value);
    float maxValue() const noexcept { return m_MaxValue; }
    void set_maxValue(float value);
    bool wholeNumbers() const noexcept { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    float normalizedValue() const;
    void set_normalizedValue(float value);
    Direction direction() const noexcept { return m_Direction; }
    void set_direction(Direction value);

    Ref<RectTransform> fillRect() const { return m_FillRect; }
    void set_fillRect(const Ref<RectTransform>& value);
    Ref<RectTransform> handleRect() const { return m_HandleRect; }
    void set_handleRect(const Ref<RectTransform>& value);

    SliderEvent& onValueChanged() noexcept { return m_OnValueChanged; }
    const SliderEvent& onValueChanged() const noexcept { return m_OnValueChanged; }
    void set_onValueChanged(SliderEvent value) { m_OnValueChanged = std::move(value); }

    void OnEnable() override;
    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;

protected:
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    // Moves the value to the pointer, seen through `camera`.
    void UpdateDrag(const EventSystems::PointerEventData& eventData, const Ref<Camera>& camera);
    int axis() const noexcept;
    bool reverseValue() const noexcept;
    // Stores the clamped value; raises onValueChanged when asked and it changed.
    virtual void Set(float input, bool sendCallback);
    float ClampValue(float input) const;
    // Moves fillRect and handleRect to the current value.
    virtual void UpdateVisuals();
    void RemapReferences(const ObjectRemap& remap) override;

private:
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    float m_Value = 0.0f;
    bool m_WholeNumbers = false;
    Direction m_Direction = Direction::LeftToRight;
    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    SliderEvent m_OnValueChanged;
    Vector2 m_Offset;
};

} // namespace KilnEngine::UI
