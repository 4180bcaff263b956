#pragma once
// ExecuteEvents: delivers one event to the handlers of one object.
//
// - Execute(target, data, functor): calls `functor` on every component of
//   `target` that implements the handler interface and runs (a behaviour
//   must be enabled on an active object), in component order. True when at
//   least one handler was there. A handler that throws is logged and the
//   others still run. The object counts as busy while a handler runs, so a
//   handler that destroys its own object at once only schedules it.
// - ExecuteHierarchy: the first object from `root` up its parents that
//   handles the event gets it; returns that object (null when none).
// - GetEventHandler: that object, without sending anything.
//
// The functors are the handler members, named as the engine names them
// (ExecuteEvents::pointerClickHandler, ...). Nothing here allocates once
// the collection buffers have grown to the deepest nesting seen.

#include "kiln/engine/Component.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/BaseEventData.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/eventsystems/PointerEventData.h"

#include <vector>

namespace KilnEngine::EventSystems {

template <class T>
using EventFunction = void (*)(T& handler, BaseEventData& eventData);

class ExecuteEvents {
public:
    // Throws System::ArgumentException when the data is not of type D.
    template <class D>
    static D& ValidateEventData(BaseEventData& data);

    static void PointerEnter(IPointerEnterHandler& h, BaseEventData& d) { h.OnPointerEnter(Pointer(d)); }
    static void PointerExit(IPointerExitHandler& h, BaseEventData& d) { h.OnPointerExit(Pointer(d)); }
    static void PointerDown(IPointerDownHandler& h, BaseEventData& d) { h.OnPointerDown(Pointer(d)); }
    static void PointerUp(IPointerUpHandler& h, BaseEventData& d) { h.OnPointerUp(Pointer(d)); }
    static void PointerClick(IPointerClickHandler& h, BaseEventData& d) { h.OnPointerClick(Pointer(d)); }
    static void InitializePotentialDrag(IInitializePotentialDragHandler& h, BaseEventData& d) {
        h.OnInitializePotentialDrag(Pointer(d));
    }
    static void BeginDrag(IBeginDragHandler& h, BaseEventData& d) { h.OnBeginDrag(Pointer(d)); }
    static void Drag(IDragHandler& h, BaseEventData& d) { h.OnDrag(Pointer(d)); }
    static void EndDrag(IEndDragHandler& h, BaseEventData& d) { h.OnEndDrag(Pointer(d)); }
    static void Drop(IDropHandler& h, BaseEventData& d) { h.OnDrop(Pointer(d)); }
    static void Scroll(IScrollHandler& h, BaseEventData& d) { h.OnScroll(Pointer(d)); }
    static void UpdateSelected(IUpdateSelectedHandler& h, BaseEventData& d) { h.OnUpdateSelected(d); }
    static void Select(ISelectHandler& h, BaseEventData& d) { h.OnSelect(d); }
    static void Deselect(IDeselectHandler& h, BaseEventData& d) { h.OnDeselect(d); }
    static void Move(IMoveHandler& h, BaseEventData& d) { h.OnMove(ValidateEventData<AxisEventData>(d)); }
    static void Submit(ISubmitHandler& h, BaseEventData& d) { h.OnSubmit(d); }
    static void Cancel(ICancelHandler& h, BaseEventData& d) { h.OnCancel(d); }

    static constexpr EventFunction<IPointerEnterHandler> pointerEnterHandler = &PointerEnter;
    static constexpr EventFunction<IPointerExitHandler> pointerExitHandler = &PointerExit;
    static constexpr EventFunction<IPointerDownHandler> pointerDownHandler = &PointerDown;
    static constexpr EventFunction<IPointerUpHandler> pointerUpHandler = &PointerUp;
    static constexpr EventFunction<IPointerClickHandler> pointerClickHandler = &PointerClick;
    static constexpr EventFunction<IInitializePotentialDragHandler> initializePotentialDrag = &InitializePotentialDrag;
    static constexpr EventFunction<IBeginDragHandler> beginDragHandler = &BeginDrag;
    static constexpr EventFunction<IDragHandler> dragHandler = &Drag;
    static constexpr EventFunction<IEndDragHandler> endDragHandler = &EndDrag;
    static constexpr EventFunction<IDropHandler> dropHandler = &Drop;
    static constexpr EventFunction<IScrollHandler> scrollHandler = &Scroll;
    static constexpr EventFunction<IUpdateSelectedHandler> updateSelectedHandler = &UpdateSelected;
    static constexpr EventFunction<ISelectHandler> selectHandler = &Select;
    static constexpr EventFunction<IDeselectHandler> deselectHandler = &Deselect;
    static constexpr EventFunction<IMoveHandler> moveHandler = &Move;
    static constexpr EventFunction<ISubmitHandler> submitHandler = &Submit;
    static constexpr EventFunction<ICancelHandler> cancelHandler = &Cancel;

    template <class T>
    static bool Execute(const Ref<SceneObject>& target, BaseEventData& eventData, EventFunction<T> functor);
    template <class T>
    static Ref<SceneObject> ExecuteHierarchy(const Ref<SceneObject>& root, BaseEventData& eventData,
                                             EventFunction<T> functor);
    template <class T>
    static Ref<SceneObject> GetEventHandler(const Ref<SceneObject>& root);
    // Whether the object has a running handler of type T.
    template <class T>
    static bool CanHandleEvent(const SceneObject* object);

    // A running handler: enabled behaviour on an active object, or any
    // other component.
    static bool ShouldSendToComponent(const Component* component) noexcept;
    // Gone for the pointer's purposes: destroyed, being destroyed, or
    // scheduled for destruction (itself or an ancestor).
    static bool IsGone(const Ref<SceneObject>& object) noexcept;

private:
    static PointerEventData& Pointer(BaseEventData& d) { return ValidateEventData<PointerEventData>(d); }
    static void ThrowWrongData(const char* expected);

    // A collection buffer for the handlers of one object (gathered before
    // any is called), taken from a pool so nested events don't share one.
    class GatherScope {
    public:
        GatherScope();
        ~GatherScope();
        GatherScope(const GatherScope&) = delete;
        GatherScope& operator=(const GatherScope&) = delete;
        std::vector<Ref<Component>>& list() noexcept { return *m_List; }

    private:
        std::vector<Ref<Component>>* m_List;
    };
    // Runs thunk(context) with the handler's object busy; a throw is
    // logged with the handler's name.
    static void Invoke(Component* handler, void (*thunk)(void*), void* context);
};

template <class D>
D& ExecuteEvents::ValidateEventData(BaseEventData& data) {
    D* typed = dynamic_cast<D*>(&data);
    if (!typed) ThrowWrongData(D::kTypeName);
    return *typed;
}

template <class T>
bool ExecuteEvents::Execute(const Ref<SceneObject>& target, BaseEventData& eventData, EventFunction<T> functor) {
    SceneObject* object = target.TryGet();
    if (!object || !functor) return false;
    GatherScope scope;
    std::vector<Ref<Component>>& found = scope.list();
    for (size_t i = 0; i < object->GetComponentCount(); ++i) {
        Component* component = object->RawComponent(i);
        if (ComponentCast<T>(component) && ShouldSendToComponent(component)) found.emplace_back(component);
    }
    for (const Ref<Component>& entry : found) {
        Component* component = entry.TryGet();
        if (!component) continue;
        struct Call {
            T* handler;
            BaseEventData* data;
            EventFunction<T> functor;
        } call{ComponentCast<T>(component), &eventData, functor};
        Invoke(component, [](void* context) {
            auto* c = static_cast<Call*>(context);
            c->functor(*c->handler, *c->data);
        }, &call);
    }
    return !found.empty();
}

template <class T>
bool ExecuteEvents::CanHandleEvent(const SceneObject* object) {
    if (!object) return false;
    for (size_t i = 0; i < object->GetComponentCount(); ++i) {
        Component* component = object->RawComponent(i);
        if (ComponentCast<T>(component) && ShouldSendToComponent(component)) return true;
    }
    return false;
}

template <class T>
Ref<SceneObject> ExecuteEvents::GetEventHandler(const Ref<SceneObject>& root) {
    for (SceneObject* node = root.TryGet(); node; node = node->RawParent())
        if (CanHandleEvent<T>(node)) return Ref<SceneObject>(node);
    return nullptr;
}

template <class T>
Ref<SceneObject> ExecuteEvents::ExecuteHierarchy(const Ref<SceneObject>& root, BaseEventData& eventData,
                                                 EventFunction<T> functor) {
    for (SceneObject* node = root.TryGet(); node; node = node->RawParent()) {
        Ref<SceneObject> handle(node);
        if (Execute<T>(handle, eventData, functor)) return handle;
    }
    return nullptr;
}

} // namespace KilnEngine::EventSystems
