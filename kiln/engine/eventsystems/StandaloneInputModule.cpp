/*
 * Turns each frame's touch or mouse input into pointer events. Process feeds one PointerEventData
 * per finger or mouse button: its position and the hit under it are stored, then the press, move
 * and drag steps read them and send events through ExecuteEvents. Press must come before drag,
 * since it clears delta and picks the drag target. Records stay in m_Pointers between frames and
 * are recycled through m_Spare. Handlers may destroy objects, so ForgetGone is called at several
 * points to drop targets that are gone.
 */
#include "kiln/engine/eventsystems/StandaloneInputModule.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/ExecuteEvents.h"

#include <algorithm>

namespace KilnEngine::EventSystems {

namespace {

// Compares squared lengths, which spares a square root. With threshold 10, a move of (6, 8) gives
// 36 + 64 = 100 and starts the drag; (6, 7) gives 85 and does not.
bool ShouldStartDrag(const Vector2& pressPos, const Vector2& currentPos, float threshold, bool useThreshold) {
    if (!useThreshold) return true;
    return (pressPos - currentPos).sqrMagnitude() >= threshold * threshold;
}

} // namespace

PointerEventData* StandaloneInputModule::GetPointerData(int pointerId) const {
    for (const auto& data : m_Pointers)
        if (data->pointerId == pointerId) return data.get();
    return nullptr;
}

PointerEventData& StandaloneInputModule::FindOrCreate(int pointerId, bool& created) {
    created = false;
    if (PointerEventData* found = GetPointerData(pointerId)) return *found;
    created = true;
    std::unique_ptr<PointerEventData> data;
    // A spare record still holds its last pointer's state, so it is overwritten with a fresh one
    // before reuse.
    if (!m_Spare.empty()) {
        data = std::move(m_Spare.back());
        m_Spare.pop_back();
        *data = PointerEventData(eventSystem());
    } else {
        data = std::make_unique<PointerEventData>(eventSystem());
    }
    data->pointerId = pointerId;
    // The records sit behind unique_ptr, so growing m_Pointers moves none of them; ProcessMouse
    // relies on this, keeping its reference to left while it creates the other two.
    m_Pointers.push_back(std::move(data));
    return *m_Pointers.back();
}

void StandaloneInputModule::RemovePointerData(int pointerId) {
    for (size_t i = 0; i < m_Pointers.size(); ++i) {
        if (m_Pointers[i]->pointerId != pointerId) continue;
        m_Spare.push_back(std::move(m_Pointers[i]));
        m_Pointers.erase(m_Pointers.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

bool StandaloneInputModule::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* data = GetPointerData(pointerId);
    return data && data->pointerEnter != nullptr;
}

void StandaloneInputModule::RaycastFor(PointerEventData& data) {
    EventSystem* system = eventSystem();
    m_RaycastResultCache.clear();
    if (system) system->RaycastAll(data, m_RaycastResultCache);
    data.pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache.clear();
}

void StandaloneInputModule::Process() {
    const int touches = Input::touchCount();
    // Any touch takes the whole frame, so the left record keeps its old position and the next
    // mouse frame measures delta across the gap.
    if (touches > 0) {
        for (int i = 0; i < Input::touchCount(); ++i) ProcessTouch(Input::GetTouch(i));
        return;
    }
    ProcessMouse();
}

void StandaloneInputModule::ProcessTouch(const Touch& touch) {
    bool created = false;
    PointerEventData& data = FindOrCreate(touch.fingerId, created);
    data.Reset();
    // A finger with no record yet counts as pressed whatever its phase. One first seen as Ended is
    // therefore pressed and released in the same ProcessPress call.
    const bool pressed = created || touch.phase == TouchPhase::Began;
    const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    if (created) data.position = touch.position;
    data.delta = pressed ? Vector2::zero() : touch.position - data.position;
    data.position = touch.position;
    data.button = PointerEventData::InputButton::Left;
    // With no hit under it, a canceled finger finds no click or drop target in ProcessPress,
    // though pointer-up and end-drag can still reach the objects it holds.
    if (touch.phase == TouchPhase::Canceled)
        data.pointerCurrentRaycast.Clear();
    else
        RaycastFor(data);

    ProcessPress(data, pressed, released, true);
    if (!released) {
        ProcessMove(data);
        ProcessDrag(data);
    } else {
        RemovePointerData(touch.fingerId);
    }
}

void StandaloneInputModule::ProcessMouse() {
    bool created = false;
    PointerEventData& left = FindOrCreate(kMouseLeftId, created);
    left.Reset();
    const Vector3 mouse = Input::mousePosition();
    const Vector2 position(mouse.x, mouse.y);
    if (created) left.position = position;
    left.delta = position - left.position;
    left.position = position;
    left.scrollDelta = Input::mouseScrollDelta();
    left.button = PointerEventData::InputButton::Left;
    RaycastFor(left);

    // The index b serves as slot in kIds, button number for Input and InputButton value, so left,
    // right, middle must keep the same order in all three.
    static constexpr int kIds[3] = {kMouseLeftId, kMouseRightId, kMouseMiddleId};
    for (int b = 0; b < 3; ++b) {
        PointerEventData* data = &left;
        if (b > 0) {
            data = &FindOrCreate(kIds[b], created);
            data->Reset();
            data->position = left.position;
            data->delta = left.delta;
            data->scrollDelta = left.scrollDelta;
            data->pointerCurrentRaycast = left.pointerCurrentRaycast;
            data->pointerEnter = left.pointerEnter;
            data->button = static_cast<PointerEventData::InputButton>(b);
        }
        ProcessPress(*data, Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b), false);
        if (b == 0) {
            ProcessMove(left);
            ProcessDrag(left);
        } else {
            ProcessDrag(*data);
        }
    }
    ProcessScroll(left);
}

void StandaloneInputModule::ProcessScroll(PointerEventData& data) {
    if (!data.IsScrolling()) return;
    const Ref<SceneObject> handler =
        ExecuteEvents::GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.gameObject);
    ExecuteEvents::ExecuteHierarchy(handler, data, ExecuteEvents::scrollHandler);
}

void StandaloneInputModule::DeselectIfSelectionChanged(const Ref<SceneObject>& currentOverGo, BaseEventData& data) {
    EventSystem* system = eventSystem();
    if (!system) return;
    const Ref<SceneObject> selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    // A press on nothing selectable gives a null selectHandler and so clears an existing
    // selection. Pressing a plain child of the selected object keeps it, since the search climbs
    // to the parent.
    if (selectHandler != system->currentSelectedGameObject()) system->SetSelectedGameObject(nullptr, data);
}

// Losing the pressed or clicked object also cancels the click; losing the dragged one ends the
// drag, and no end-drag event follows.
void StandaloneInputModule::ForgetGone(PointerEventData& data) {
    if (data.pointerPress() && ExecuteEvents::IsGone(data.pointerPress())) {
        data.set_pointerPress(nullptr);
        data.eligibleForClick = false;
    }
    if (data.pointerClick && ExecuteEvents::IsGone(data.pointerClick)) {
        data.pointerClick = nullptr;
        data.eligibleForClick = false;
    }
    if (data.pointerDrag && ExecuteEvents::IsGone(data.pointerDrag)) {
        data.pointerDrag = nullptr;
        data.dragging = false;
    }
}

void StandaloneInputModule::ProcessPress(PointerEventData& data, bool pressed, bool released, bool isTouch) {
    const Ref<SceneObject> currentOverGo = data.pointerCurrentRaycast.gameObject;
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = Vector2::zero();
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        DeselectIfSelectionChanged(currentOverGo, data);
        if (isTouch && data.pointerEnter != currentOverGo) HandlePointerExitAndEnter(data, currentOverGo);

        Ref<SceneObject> newPressed = ExecuteEvents::ExecuteHierarchy(currentOverGo, data,
                                                                      ExecuteEvents::pointerDownHandler);
        const Ref<SceneObject> newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        if (!newPressed) newPressed = newClick;
        const float time = Time::unscaledTime();
        // The last release moved its object into lastPress through set_pointerPress. Presses on
        // one object, each less than kDoubleClickSeconds after the one before, count 1, 2, 3; a
        // slower one or another object starts again at 1.
        if (newPressed && newPressed == data.lastPress) {
            data.clickCount = time - data.clickTime < kDoubleClickSeconds ? data.clickCount + 1 : 1;
        } else {
            data.clickCount = 1;
        }
        data.set_pointerPress(newPressed);
        data.rawPointerPress = currentOverGo;
        data.pointerClick = newClick;
        data.clickTime = time;
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
        if (data.pointerDrag)
            ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::initializePotentialDrag);
        ForgetGone(data);
    }
    if (released) {
        ForgetGone(data);
        ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
        ForgetGone(data);
        const Ref<SceneObject> upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
        // A click needs the same handler at press and release. Pressing a button's label and
        // releasing on its icon still counts when both climb to the button.
        if (data.pointerClick && data.pointerClick == upHandler && data.eligibleForClick)
            ExecuteEvents::Execute(data.pointerClick, data, ExecuteEvents::pointerClickHandler);
        ForgetGone(data);
        // Drop goes to what lies under the pointer, before end-drag goes to the dragged object, so
        // pointerDrag and dragging must last until both steps are done.
        if (data.pointerDrag && data.dragging)
            ExecuteEvents::ExecuteHierarchy(currentOverGo, data, ExecuteEvents::dropHandler);
        ForgetGone(data);
        data.eligibleForClick = false;
        data.set_pointerPress(nullptr);
        data.rawPointerPress = nullptr;
        data.pointerClick = nullptr;
        if (data.pointerDrag && data.dragging)
            ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::endDragHandler);
        data.dragging = false;
        data.pointerDrag = nullptr;
        if (isTouch) {
            HandlePointerExitAndEnter(data, nullptr);
        } else if (currentOverGo != data.pointerEnter) {
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, currentOverGo);
        }
    }
}

void StandaloneInputModule::ProcessMove(PointerEventData& data) {
    HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject);
}

void StandaloneInputModule::ProcessDrag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.pointerDrag) return;
    EventSystem* system = eventSystem();
    const float threshold = system ? static_cast<float>(system->pixelDragThreshold()) : 0.0f;
    if (!data.dragging && ShouldStartDrag(data.pressPosition, data.position, threshold, data.useDragThreshold)) {
        ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::beginDragHandler);
        // Set after the begin handler, which still sees dragging as false. ForgetGone turns it off
        // again if the target is gone by then, hence the second check below.
        data.dragging = true;
        ForgetGone(data);
    }
    if (!data.dragging) return;
    // Dragging something other than the pressed object ends the press: it gets its pointer-up now
    // and the click is lost. On later moves pointerPress is null and Execute sends nothing.
    if (data.pointerPress() != data.pointerDrag) {
        ExecuteEvents::Execute(data.pointerPress(), data, ExecuteEvents::pointerUpHandler);
        data.eligibleForClick = false;
        data.set_pointerPress(nullptr);
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data.pointerDrag, data, ExecuteEvents::dragHandler);
    ForgetGone(data);
}

void StandaloneInputModule::DeactivateModule() {
    for (const auto& pointer : m_Pointers) HandlePointerExitAndEnter(*pointer, nullptr);
    // Moves each record out, so the clear below drops only empty slots and the records live on in
    // m_Spare.
    for (auto& pointer : m_Pointers) m_Spare.push_back(std::move(pointer));
    m_Pointers.clear();
}

} // namespace KilnEngine::EventSystems
