#pragma once
// Scrollbar: a handle of `size` (0..1 of the track) at `value` (0..1)
// along its direction in the handle's parent rect. Dragging the handle
// moves the value (grabbed where the handle was hit); a press on the track
// beside the handle steps the value by `size` towards the pointer. With
// numberOfSteps above 1 the value snaps to that many steps. Setting the
// value raises onValueChanged when it changed; SetValueWithoutNotify never
// does. NaN is ignored.

#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/Selectable.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IDragHandler,
                  public EventSystems::IInitializePotentialDragHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Scrollbar";

    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    class ScrollEvent : public Events::KilnEvent<float> {};

    Scrollbar() = default;
    // Copies start without run-time listeners (see Button).
    Scrollbar(const Scrollbar& other);

    float value() const;
    void set_value(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float size() const noexcept { return m_Size; }
    void set_size(float value);
    int numberOfSteps() const noexcept { return m_NumberOfSteps; }
    void set_numberOfSteps(int value);
    Direction direction() const noexcept { return m_Direction; }
    void set_direction(Direction value);
    Ref<RectTransform> handleRect() const { return m_HandleRect; }
    void set_handleRect(const Ref<RectTransform>& value);

    ScrollEvent& onValueChanged() noexcept { return m_OnValueChanged; }
    const ScrollEvent& onValueChanged() const noexcept { return m_OnValueChanged; }

    void OnEnable() override;
    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;

protected:
    virtual void Set(float input, bool sendCallback);
    virtual void UpdateVisuals();
    void RemapReferences(const ObjectRemap& remap) override;

private:
    int axis() const noexcept;
    bool reverseValue() const noexcept;
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    void UpdateDrag(const EventSystems::PointerEventData& eventData);
    Ref<RectTransform> ContainerRect() const;

    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_Value = 0.0f;
    float m_Size = 0.2f;
    int m_NumberOfSteps = 0;
    Vector2 m_Offset;
    ScrollEvent m_OnValueChanged;
};

} // namespace KilnEngine::UI
