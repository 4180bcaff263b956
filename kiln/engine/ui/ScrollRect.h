#pragma once
// ScrollRect: a view (viewport, or its own rect) over a larger content
// rect that the user drags, scrolls or flings.
//
// - Dragging (primary button) moves the content with the pointer. Beyond
//   the content's edge, Elastic stretches like a rubber band (the overshoot
//   shrinks as it grows), Clamped stops at the edge, Unrestricted goes on.
// - After a drag, each LateUpdate (unscaled frame time dt): an Elastic
//   overshoot springs back over `elasticity` seconds (a smooth damp);
//   otherwise with inertia the velocity decays as velocity x
//   decelerationRate^dt and moves the content (below 1 unit/s it stops).
//   While dragging, velocity follows the content's own movement.
// - normalizedPosition per axis is (view min - content min) / (content size
//   - view size), in the view's space: 0 at the left/bottom edge, 1 at the
//   right/top. Content no larger than the view reads 0; setting a NaN is
//   ignored. Setting it stops the movement on that axis.
// - onValueChanged is raised with normalizedPosition in LateUpdate, only
//   when the content or the view moved or changed size. The scrollbars
//   follow (value and size), and dragging them moves the content.
// - The virtual members are the hooks subclasses (recycling lists, paged
//   views) intercept.

#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/events/KilnAction.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/math/Bounds.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/UIBehaviour.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class Scrollbar;

class ScrollRect : public EventSystems::UIBehaviour,
                   public EventSystems::IInitializePotentialDragHandler,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IScrollHandler {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.ScrollRect";

    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    enum class ScrollbarVisibility { Permanent = 0, AutoHide = 1, AutoHideAndExpandViewport = 2 };
    class ScrollRectEvent : public Events::KilnEvent<Vector2> {};

    ScrollRect();
    // Copies start without run-time listeners (see Button).
    ScrollRect(const ScrollRect& other);
    ~ScrollRect() override;

    Ref<RectTransform> content() const { return m_Content; }
    void set_content(const Ref<RectTransform>& value) { m_Content = value; }
    Ref<RectTransform> viewport() const { return m_Viewport; }
    void set_viewport(const Ref<RectTransform>& value) { m_Viewport = value; }
    // The viewport, or the scroll view's own rect without one.
    Ref<RectTransform> viewRect() const;
    bool horizontal() const noexcept { return m_Horizontal; }
    void set_horizontal(bool value) noexcept { m_Horizontal = value; }
    bool vertical() const noexcept { return m_Vertical; }
    void set_vertical(bool value) noexcept { m_Vertical = value; }
    MovementType movementType() const noexcept { return m_MovementType; }
    void set_movementType(MovementType value) noexcept { m_MovementType = value; }
    float elasticity() const noexcept { return m_Elasticity; }
    void set_elasticity(float value) noexcept { m_Elasticity = value; }
    bool inertia() const noexcept { return m_Inertia; }
    void set_inertia(bool value) noexcept { m_Inertia = value; }
    float decelerationRate() const noexcept { return m_DecelerationRate; }
    void set_decelerationRate(float value) noexcept { m_DecelerationRate = value; }
    float scrollSensitivity() const noexcept { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) noexcept { m_ScrollSensitivity = value; }
    Ref<Scrollbar> horizontalScrollbar() const { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(const Ref<Scrollbar>& value);
    Ref<Scrollbar> verticalScrollbar() const { return m_VerticalScrollbar; }
    void set_verticalScrollbar(const Ref<Scrollbar>& value);
    ScrollbarVisibility horizontalScrollbarVisibility() const noexcept { return m_HorizontalVisibility; }
    void set_horizontalScrollbarVisibility(ScrollbarVisibility value) noexcept { m_HorizontalVisibility = value; }
    ScrollbarVisibility verticalScrollbarVisibility() const noexcept { return m_VerticalVisibility; }
    void set_verticalScrollbarVisibility(ScrollbarVisibility value) noexcept { m_VerticalVisibility = value; }

    ScrollRectEvent& onValueChanged() noexcept { return m_OnValueChanged; }
    const ScrollRectEvent& onValueChanged() const noexcept { return m_OnValueChanged; }
    void set_onValueChanged(ScrollRectEvent value) { m_OnValueChanged = std::move(value); }

    Vector2 velocity() const noexcept { return m_Velocity; }
    void set_velocity(const Vector2& value) noexcept { m_Velocity = value; }
    bool dragging() const noexcept { return m_Dragging; }

    Vector2 normalizedPosition() const;
    void set_normalizedPosition(const Vector2& value);
    float horizontalNormalizedPosition() const;
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition() const;
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    virtual void StopMovement() { m_Velocity = Vector2::zero(); }
    // Recomputes the view and content bounds (view space).
    void UpdateBounds();
    const Bounds& viewBounds() const noexcept { return m_ViewBounds; }
    const Bounds& contentBounds() const noexcept { return m_ContentBounds; }

    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(EventSystems::PointerEventData& eventData) override;
    void OnScroll(EventSystems::PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static float RubberDelta(float overStretching, float viewSize);

protected:
    virtual void SetContentAnchoredPosition(const Vector2& position);
    virtual void SetNormalizedPosition(float value, int axis);
    // How far the content must move (view space) to be back in bounds
    // after moving by `delta`.
    Vector2 CalculateOffset(const Vector2& delta) const;
    void UpdateScrollbars(const Vector2& offset);
    void UpdatePrevData();
    void RemapReferences(const ObjectRemap& remap) override;

private:
    Bounds GetContentBounds() const;
    float NormalizedOnAxis(int axis) const;
    void UpdateScrollbarVisibility();
    void HookScrollbars(bool on);
    // The scrollbar listeners: this scroll view's own, made per instance.
    void BindBarActions();

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalVisibility = ScrollbarVisibility::Permanent;
    ScrollRectEvent m_OnValueChanged;
    Events::KilnAction<float> m_OnHorizontalBar;
    Events::KilnAction<float> m_OnVerticalBar;

    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    Vector2 m_Velocity;
    bool m_Dragging = false;
    bool m_Scrolling = false;
    bool m_HookedBars = false;
    Bounds m_ViewBounds;
    Bounds m_ContentBounds;
    Bounds m_PrevViewBounds;
    Bounds m_PrevContentBounds;
    Vector2 m_PrevPosition;
    bool m_HasPrev = false;
};

} // namespace KilnEngine::UI
