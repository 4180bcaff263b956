#pragma once
// EventTriggerListener: relays the pointer and drag events that reach its
// object to Lua callbacks. It replaces the event trigger's own handling of
// exactly nine events (begin drag, drag, drop, end drag, pointer click,
// down, enter, exit, up: its trigger entries do not run for them); every
// other event keeps the trigger's handling. A click calls onPointerClick
// with the record, then onClick without arguments.
//
// The record handed to a callback is a copy of the event system's record, so
// a script that keeps it holds no dangling reference. Writing a callback
// first lets go of the Lua functions behind the one held before
// (LuaUtil::Dispose); destroying the listener lets go of all ten. Handlers
// call from a local copy, so a callback may replace itself or destroy the
// object. One listener per object (Get adds it when missing). Main thread
// only.

#include "startup/lua/LuaUtil.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/eventsystems/EventTrigger.h"
#include "kiln/engine/eventsystems/PointerEventData.h"

#include <memory>
#include <utility>

namespace KilnEngine {
class Component;
class RectTransform;
class SceneObject;
class Transform;
} // namespace KilnEngine

namespace LuaFramework {

class EventTriggerListener : public KilnEngine::EventSystems::EventTrigger {
public:
    static constexpr const char* TypeName = "LuaFramework.EventTriggerListener";
    using PointerEvent = std::shared_ptr<KilnEngine::EventSystems::PointerEventData>;
    using PointerAction = System::Action<PointerEvent>;
    using ClickAction = System::Action<>;

    EventTriggerListener() = default;
    // A copy holds no callbacks: each belongs to one object.
    EventTriggerListener(const EventTriggerListener& other) : EventTrigger(other) {}
    ~EventTriggerListener() override;

    static KilnEngine::Ref<EventTriggerListener> Get(const KilnEngine::Ref<KilnEngine::SceneObject>& go);
    static KilnEngine::Ref<EventTriggerListener> Get(const KilnEngine::Ref<KilnEngine::Component>& component);

    const PointerAction& onBeginDrag() const noexcept { return m_OnBeginDrag; }
    void set_onBeginDrag(PointerAction value) { Replace(m_OnBeginDrag, std::move(value)); }
    const ClickAction& onClick() const noexcept { return m_OnClick; }
    void set_onClick(ClickAction value) { Replace(m_OnClick, std::move(value)); }
    const PointerAction& onDrag() const noexcept { return m_OnDrag; }
    void set_onDrag(PointerAction value) { Replace(m_OnDrag, std::move(value)); }
    const PointerAction& onDrop() const noexcept { return m_OnDrop; }
    void set_onDrop(PointerAction value) { Replace(m_OnDrop, std::move(value)); }
    const PointerAction& onEndDrag() const noexcept { return m_OnEndDrag; }
    void set_onEndDrag(PointerAction value) { Replace(m_OnEndDrag, std::move(value)); }
    const PointerAction& onPointerClick() const noexcept { return m_OnPointerClick; }
    void set_onPointerClick(PointerAction value) { Replace(m_OnPointerClick, std::move(value)); }
    const PointerAction& onPointerDown() const noexcept { return m_OnPointerDown; }
    void set_onPointerDown(PointerAction value) { Replace(m_OnPointerDown, std::move(value)); }
    const PointerAction& onPointerEnter() const noexcept { return m_OnPointerEnter; }
    void set_onPointerEnter(PointerAction value) { Replace(m_OnPointerEnter, std::move(value)); }
    const PointerAction& onPointerExit() const noexcept { return m_OnPointerExit; }
    void set_onPointerExit(PointerAction value) { Replace(m_OnPointerExit, std::move(value)); }
    const PointerAction& onPointerUp() const noexcept { return m_OnPointerUp; }
    void set_onPointerUp(PointerAction value) { Replace(m_OnPointerUp, std::move(value)); }

    void OnBeginDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDrop(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnEndDrag(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerClick(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerEnter(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerExit(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override;

    void OnDestroy() override;

private:
    template <class D>
    static void Replace(D& slot, D value) {
        // Writing back the very list held keeps it (releasing it would end it).
        if (!slot.IsNull() && !value.IsNull() && &slot.Entries() == &value.Entries()) return;
        LuaUtil::Dispose(slot);
        slot = std::move(value);
    }
    static void Raise(const PointerAction& action, const KilnEngine::EventSystems::PointerEventData& eventData);
    void ReleaseAll();

    PointerAction m_OnBeginDrag;
    ClickAction m_OnClick;
    PointerAction m_OnDrag;
    PointerAction m_OnDrop;
    PointerAction m_OnEndDrag;
    PointerAction m_OnPointerClick;
    PointerAction m_OnPointerDown;
    PointerAction m_OnPointerEnter;
    PointerAction m_OnPointerExit;
    PointerAction m_OnPointerUp;
};

} // namespace LuaFramework
