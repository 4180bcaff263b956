/*
 * Moves a content rect behind a view in response to drags, the wheel, scrollbars and leftover
 * velocity. Input handlers and the normalized setters move the content at once; LateUpdate then
 * applies spring or inertia, samples the drag velocity, and updates scrollbars and listeners if
 * something differs from the last report. These paths share two cached bounds in view space, so
 * UpdateBounds has to run before they are read. CalculateOffset turns the bounds into the
 * correction that brings the content back to an edge, and each movement type uses that correction
 * in its own way.
 */
#include "kiln/engine/ui/ScrollRect.h"

#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"
#include "kiln/engine/ui/Scrollbar.h"

#include <cmath>
#include <limits>

namespace KilnEngine::UI {

namespace {
bool IsPrimary(const EventSystems::PointerEventData& data) {
    return data.button == EventSystems::PointerEventData::InputButton::Left;
}
} // namespace

ScrollRect::ScrollRect() { BindBarActions(); }

// The lambdas capture this, so each instance needs its own pair. A copied action would scroll the
// object it was copied from.
void ScrollRect::BindBarActions() {
    m_OnHorizontalBar = Events::KilnAction<float>([this](float v) { SetNormalizedPosition(v, 0); });
    m_OnVerticalBar = Events::KilnAction<float>([this](float v) { SetNormalizedPosition(v, 1); });
}

// Only settings and references are copied. Velocity, drag state and cached bounds start at their
// defaults, and m_HookedBars starts false, so the copy listens to the bars only after its own
// OnEnable.
ScrollRect::ScrollRect(const ScrollRect& other)
    : UIBehaviour(other), m_Content(other.m_Content), m_Viewport(other.m_Viewport),
      m_Horizontal(other.m_Horizontal), m_Vertical(other.m_Vertical), m_MovementType(other.m_MovementType),
      m_Elasticity(other.m_Elasticity), m_Inertia(other.m_Inertia), m_DecelerationRate(other.m_DecelerationRate),
      m_ScrollSensitivity(other.m_ScrollSensitivity), m_HorizontalScrollbar(other.m_HorizontalScrollbar),
      m_VerticalScrollbar(other.m_VerticalScrollbar), m_HorizontalVisibility(other.m_HorizontalVisibility),
      m_VerticalVisibility(other.m_VerticalVisibility) {
    BindBarActions();
}

// The bars may outlive this object, and their listeners hold a pointer to it, so they must be
// removed here.
ScrollRect::~ScrollRect() { HookScrollbars(false); }

Ref<RectTransform> ScrollRect::viewRect() const {
    if (m_Viewport) return m_Viewport;
    return RectTransform::Of(Owner());
}

void ScrollRect::HookScrollbars(bool on) {
    // The flag makes repeated calls harmless: a second OnEnable adds no duplicate listener, and
    // the destructor after OnDisable does nothing.
    if (on == m_HookedBars) return;
    m_HookedBars = on;
    for (auto [bar, action] : {std::pair{m_HorizontalScrollbar.TryGet(), &m_OnHorizontalBar},
                               std::pair{m_VerticalScrollbar.TryGet(), &m_OnVerticalBar}}) {
        if (!bar) continue;
        if (on)
            bar->onValueChanged().AddListener(*action);
        else
            bar->onValueChanged().RemoveListener(*action);
    }
}

void ScrollRect::set_horizontalScrollbar(const Ref<Scrollbar>& value) {
    const bool hooked = m_HookedBars;
    // Unhooking must come before the assignment, because HookScrollbars reaches the bars through
    // the members and could no longer find the old one. The earlier state is then restored, so a
    // disabled view stays unhooked.
    HookScrollbars(false);
    m_HorizontalScrollbar = value;
    HookScrollbars(hooked);
}

void ScrollRect::set_verticalScrollbar(const Ref<Scrollbar>& value) {
    const bool hooked = m_HookedBars;
    HookScrollbars(false);
    m_VerticalScrollbar = value;
    HookScrollbars(hooked);
}

void ScrollRect::OnEnable() {
    HookScrollbars(true);
    // Forces the next LateUpdate to refresh the bars and raise onValueChanged even if nothing has
    // moved.
    m_HasPrev = false;
}

void ScrollRect::OnDisable() {
    HookScrollbars(false);
    // Clearing the drag here means that OnDrag events arriving after a re-enable are ignored until
    // a new OnBeginDrag has recorded fresh start points.
    m_Dragging = false;
    m_Scrolling = false;
    m_Velocity = Vector2::zero();
}

// Takes all the world corners into view space, so a rotated or scaled content gets the
// axis-aligned box around it. The box starts at the first corner, not at the view's origin.
Bounds ScrollRect::GetContentBounds() const {
    const RectTransform* content = m_Content.TryGet();
    const Ref<RectTransform> view = viewRect();
    if (!content || !view) return Bounds();
    const auto corners = content->GetWorldCorners();
    Bounds bounds(view->InverseTransformPoint(corners[0]), Vector3::zero());
    for (size_t i = 1; i < corners.size(); ++i) bounds.Encapsulate(view->InverseTransformPoint(corners[i]));
    return bounds;
}

void ScrollRect::UpdateBounds() {
    const Ref<RectTransform> view = viewRect();
    if (!view) return;
    const Rect r = view->rect();
    m_ViewBounds = Bounds(Vector3(r.center().x, r.center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
    m_ContentBounds = GetContentBounds();
    if (!m_Content) return;
    // Content smaller than the view is treated as filling it, around its pivot.
    Vector3 size = m_ContentBounds.size();
    Vector3 center = m_ContentBounds.center;
    const Vector2 pivot = m_Content->pivot();
    const Vector3 excess = m_ViewBounds.size() - size;
    // With pivot 0, a content from 0 to 60 in a view 100 wide has an excess of 40. The center
    // moves from 30 to 50 and the size becomes 100, so the left edge stays at 0 and the padding
    // goes to the right. The hidden length on this axis is then 0, which the normalized position
    // code relies on.
    if (excess.x > 0.0f) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.size().x;
    }
    if (excess.y > 0.0f) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.size().y;
    }
    m_ContentBounds = Bounds(center, size);
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset;
    if (m_MovementType == MovementType::Unrestricted) return offset;
    Vector2 min(m_ContentBounds.min().x, m_ContentBounds.min().y);
    Vector2 max(m_ContentBounds.max().x, m_ContentBounds.max().y);
    for (int a = 0; a < 2; ++a) {
        // An axis that cannot scroll keeps offset 0, so it is neither clamped nor sprung back.
        if (a == 0 ? !m_Horizontal : !m_Vertical) continue;
        min[a] += delta[a];
        max[a] += delta[a];
        const float viewMin = a == 0 ? m_ViewBounds.min().x : m_ViewBounds.min().y;
        const float viewMax = a == 0 ? m_ViewBounds.max().x : m_ViewBounds.max().y;
        const float maxOffset = viewMax - max[a];
        const float minOffset = viewMin - min[a];
        // The low edge is tested first, so at most one edge corrects an axis. With a view from 0
        // to 100, content from 20 to 220 gives -20, and content from -150 to 50 gives 50. The
        // 0.001 margin keeps rounding noise from counting as an overshoot, which would keep the
        // spring in LateUpdate running.
        if (minOffset < -0.001f)
            offset[a] = minOffset;
        else if (maxOffset > 0.001f)
            offset[a] = maxOffset;
    }
    return offset;
}

// Returns the visible part of an overshoot, with its sign. It grows ever more slowly and stays
// below viewSize: for a view of 100, an overshoot of 100 gives (1 - 1 / 1.55) * 100, about 35.5. A
// zero, negative or NaN view size gives 0 and avoids the division.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (!(viewSize > 0.0f)) return 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

void ScrollRect::OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData)) return;
    // A press stops a running fling before it is known whether a drag will follow.
    m_Velocity = Vector2::zero();
}

void ScrollRect::OnBeginDrag(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData) || !IsActive() || !m_Content) return;
    // Both start values are recorded once per drag. OnDrag works from them and not from the
    // previous event, so rounding and rubber band corrections do not add up over the drag.
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2::zero();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                             eventData.pressEventCamera(), m_PointerStartLocalCursor);
    m_ContentStartPosition = m_Content->anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(EventSystems::PointerEventData& eventData) {
    // There is no IsActive check here, so the drag flag is cleared even if the view became
    // inactive during the drag.
    if (!IsPrimary(eventData)) return;
    m_Dragging = false;
}

void ScrollRect::OnDrag(EventSystems::PointerEventData& eventData) {
    if (!m_Dragging || !IsPrimary(eventData) || !IsActive() || !m_Content) return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), eventData.position,
                                                                  eventData.pressEventCamera(), localCursor))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    // The cached bounds describe the content where it is now, so CalculateOffset needs the step
    // from there, not the whole distance dragged.
    const Vector2 offset = CalculateOffset(position - m_Content->anchoredPosition());
    position += offset;
    if (m_MovementType == MovementType::Elastic) {
        // The offset has already put the position back at the edge, and subtracting the damped
        // value lets it out again by a smaller amount. Pulled 100 past the edge of a 100 wide
        // view, offset is -100 and the content ends about 35.5 beyond the edge.
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, m_ViewBounds.size().x);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, m_ViewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(EventSystems::PointerEventData& eventData) {
    if (!IsActive() || !m_Content) return;
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // Wheel down is positive; up is positive in the UI.
    delta.y *= -1.0f;
    // With one scrolling axis the stronger wheel direction drives it, so a sideways wheel can
    // scroll a vertical list: after the sign change, (5, -1) becomes (0, 5).
    if (m_Vertical && !m_Horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    // Makes the next LateUpdate use three times the elasticity time, so the spring pulls more
    // gently against a wheel that is still turning.
    if (eventData.IsScrolling()) m_Scrolling = true;
    Vector2 position = m_Content->anchoredPosition() + delta * m_ScrollSensitivity;
    // Only Clamped is corrected here. Elastic may overshoot, and LateUpdate brings it back.
    if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - m_Content->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::SetContentAnchoredPosition(const Vector2& input) {
    RectTransform* content = m_Content.TryGet();
    // A NaN or infinite coordinate is dropped as a whole, as it would otherwise spread into the
    // bounds and the velocity.
    if (!content || !std::isfinite(input.x) || !std::isfinite(input.y)) return;
    Vector2 position = input;
    const Vector2 current = content->anchoredPosition();
    // Locked axes are restored here, so callers may pass a full position without checking the axis
    // settings.
    if (!m_Horizontal) position.x = current.x;
    if (!m_Vertical) position.y = current.y;
    if (position != current) {
        content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::LateUpdate() {
    RectTransform* content = m_Content.TryGet();
    if (!content) return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    // With a zero delta this is how far the content is out of bounds right now. It is measured
    // before this frame's movement, and UpdateScrollbars receives the same value below.
    const Vector2 offset = CalculateOffset(Vector2::zero());
    if (!m_Dragging && dt > 0.0f && (offset != Vector2::zero() || m_Velocity != Vector2::zero())) {
        Vector2 position = content->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (m_MovementType == MovementType::Elastic && offset[a] != 0.0f) {
                float speed = m_Velocity[a];
                const float smoothTime = m_Scrolling ? m_Elasticity * 3.0f : m_Elasticity;
                // The current velocity seeds the spring, so a fling that crosses the edge runs on
                // a little before it turns back. The infinite limit means that the spring has no
                // top speed.
                position[a] = Mathf::SmoothDamp(content->anchoredPosition()[a],
                                                content->anchoredPosition()[a] + offset[a], speed, smoothTime,
                                                std::numeric_limits<float>::infinity(), dt);
                if (std::fabs(speed) < 1.0f) speed = 0.0f;
                m_Velocity[a] = speed;
            } else if (m_Inertia) {
                // Raising the rate to dt makes the decay independent of the frame rate: at 0.135,
                // a velocity of 1000 is 135 after one second, however many frames that took.
                m_Velocity[a] *= std::pow(m_DecelerationRate, dt);
                if (std::fabs(m_Velocity[a]) < 1.0f) m_Velocity[a] = 0.0f;
                position[a] += m_Velocity[a] * dt;
            } else {
                m_Velocity[a] = 0.0f;
            }
        }
        // The inertia step may have carried the content past an edge, so the whole step is
        // corrected before it is applied.
        if (m_MovementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging && m_Inertia && dt > 0.0f) {
        // Compares with the position stored at the last report, so this has to run before
        // UpdatePrevData. The blend smooths uneven pointer movement: at dt 0.02 the new sample
        // counts for a fifth. The result is the fling speed once the drag ends.
        const Vector2 newVelocity = (content->anchoredPosition() - m_PrevPosition) / dt;
        m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, dt * 10.0f);
    }
    if (!m_HasPrev || !(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
        content->anchoredPosition() != m_PrevPosition) {
        UpdateScrollbars(offset);
        m_OnValueChanged.Invoke(normalizedPosition());
        // Stored after the listeners have run, so a position set by a listener counts as already
        // reported and does not raise the event again next frame.
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    // Wheel input counts for one LateUpdate only; OnScroll has to set the flag again to keep the
    // softer spring.
    m_Scrolling = false;
}

void ScrollRect::UpdatePrevData() {
    m_PrevPosition = m_Content ? m_Content->anchoredPosition() : Vector2::zero();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
    m_HasPrev = true;
}

void ScrollRect::UpdateScrollbars(const Vector2& offset) {
    if (Scrollbar* bar = m_HorizontalScrollbar.TryGet()) {
        const float contentSize = m_ContentBounds.size().x;
        // The handle shows the visible share of the content and shrinks with an overshoot: a view
        // of 100 over a content of 400 gives 0.25, and 0.2 when pulled 20 past the edge.
        bar->set_size(contentSize > 0.0f
                          ? Mathf::Clamp01((m_ViewBounds.size().x - std::fabs(offset.x)) / contentSize)
                          : 1.0f);
        // A notifying setter would come back through the bar's listener into
        // SetNormalizedPosition, which can move the content and zero the velocity in the middle of
        // a fling.
        bar->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    if (Scrollbar* bar = m_VerticalScrollbar.TryGet()) {
        const float contentSize = m_ContentBounds.size().y;
        bar->set_size(contentSize > 0.0f
                          ? Mathf::Clamp01((m_ViewBounds.size().y - std::fabs(offset.y)) / contentSize)
                          : 1.0f);
        bar->SetValueWithoutNotify(verticalNormalizedPosition());
    }
}

void ScrollRect::UpdateScrollbarVisibility() {
    const auto apply = [](Scrollbar* bar, ScrollbarVisibility visibility, float contentSize, float viewSize) {
        if (!bar || visibility == ScrollbarVisibility::Permanent || !bar->Owner()) return;
        // The 0.01 margin keeps a content that just fits from showing its bar through rounding.
        const bool needed = contentSize > viewSize + 0.01f;
        if (bar->Owner()->activeSelf() != needed) bar->gameObject()->SetActive(needed);
    };
    apply(m_HorizontalScrollbar.TryGet(), m_HorizontalVisibility, m_ContentBounds.size().x, m_ViewBounds.size().x);
    apply(m_VerticalScrollbar.TryGet(), m_VerticalVisibility, m_ContentBounds.size().y, m_ViewBounds.size().y);
}

float ScrollRect::NormalizedOnAxis(int axis) const {
    // The cached bounds are refreshed even on this const read, so a getter gives current values
    // between LateUpdates but also overwrites m_ViewBounds and m_ContentBounds.
    const_cast<ScrollRect*>(this)->UpdateBounds();
    const float contentSize = axis == 0 ? m_ContentBounds.size().x : m_ContentBounds.size().y;
    const float viewSize = axis == 0 ? m_ViewBounds.size().x : m_ViewBounds.size().y;
    const float hidden = contentSize - viewSize;
    // Written as a negated comparison so that a NaN length returns 0 too. The approximate test
    // avoids dividing by a tiny remainder.
    if (!(hidden > 0.0f) || Mathf::Approximately(contentSize, viewSize)) return 0.0f;
    const float viewMin = axis == 0 ? m_ViewBounds.min().x : m_ViewBounds.min().y;
    const float contentMin = axis == 0 ? m_ContentBounds.min().x : m_ContentBounds.min().y;
    return (viewMin - contentMin) / hidden;
}

float ScrollRect::horizontalNormalizedPosition() const { return NormalizedOnAxis(0); }
float ScrollRect::verticalNormalizedPosition() const { return NormalizedOnAxis(1); }
Vector2 ScrollRect::normalizedPosition() const { return {NormalizedOnAxis(0), NormalizedOnAxis(1)}; }

void ScrollRect::set_normalizedPosition(const Vector2& value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

// Inverts NormalizedOnAxis. With a view from 0 to 100 and a content of 300, 200 is hidden, so
// value 0.25 puts the content's low edge at -50. The value is not clamped, so one outside 0 to 1
// places the content beyond an edge.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* content = m_Content.TryGet();
    if (!content || !std::isfinite(value) || axis < 0 || axis > 1) return;
    UpdateBounds();
    const float hidden = (axis == 0 ? m_ContentBounds.size().x - m_ViewBounds.size().x
                                    : m_ContentBounds.size().y - m_ViewBounds.size().y);
    const float viewMin = axis == 0 ? m_ViewBounds.min().x : m_ViewBounds.min().y;
    const float contentMin = axis == 0 ? m_ContentBounds.min().x : m_ContentBounds.min().y;
    const float targetMin = viewMin - value * hidden;
    Vector3 local = content->localPosition();
    const float next = local[axis] + targetMin - contentMin;
    // Shifts of 0.01 or less are skipped, and the velocity then stays as it was. A real move
    // zeroes it on this axis only, so the other axis can go on gliding.
    if (std::fabs(local[axis] - next) > 0.01f) {
        local[axis] = next;
        content->set_localPosition(local);
        m_Velocity[axis] = 0.0f;
        UpdateBounds();
    }
}

// Replaces each stored object reference with what the remap returns for it. A new reference member
// has to be added here as well as to the copy constructor.
void ScrollRect::RemapReferences(const ObjectRemap& remap) {
    m_Content = remap(m_Content);
    m_Viewport = remap(m_Viewport);
    m_HorizontalScrollbar = remap(m_HorizontalScrollbar);
    m_VerticalScrollbar = remap(m_VerticalScrollbar);
}

} // namespace KilnEngine::UI
