// LuaFramework as scripts see it: LuaBehaviour (the six callback properties,
// Dispose, Repaint), EventTriggerListener (Get by scene object, behaviour,
// rectangle node or scene node; the nine event handlers; the ten callback
// properties), the asset holders RefConf, ShaderVariantConf and TorvelConf
// (every field a property), the clip components (AdditiveClipBase and its
// three kinds; their watcher stays out of sight), the sorting-group orderer
// SortingGroupsOrder, the EmojiFilter type, and the pointer event record the
// listener hands its callbacks (KilnEngine.EventSystems.PointerEventData).

#include "luabind/BindingSupport.h"
#include "luabind/ExtensionMethods.h"
#include "luabind/ModuleBindings.h"

#include "startup/lua/framework/ConfSerialization.h"
#include "startup/lua/framework/EventTriggerListener.h"
#include "startup/lua/framework/LuaBehaviour.h"
#include "startup/lua/framework/RefConf.h"
#include "startup/lua/framework/ShaderVariantConf.h"
#include "startup/lua/framework/TorvelConf.h"
#include "ui/framework/AdditiveClipBase.h"
#include "ui/framework/EmojiFilter.h"
#include "ui/framework/GraphicAddtiveClip.h"
#include "ui/framework/GroupClip.h"
#include "ui/framework/RendererAdditiveClip.h"
#include "ui/framework/SortingGroupsOrder.h"

#include "luart/LuaFunction.h"
#include "luart/LuaOverload.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/RectTransform.h"

#include <memory>

namespace LuaFramework::Bindings {

namespace {

using KilnEngine::Ref;
using KilnEngine::EventSystems::PointerEventData;

// --- LuaBehaviour's function properties: functions as such, nil clears ---

template <const LuaBehaviour::Function& (LuaBehaviour::*Get)() const noexcept>
int GetFunction(lua_State* L) {
    // Get is a template argument, so each property has a plain C function of its own and needs no
    // upvalue or lookup to know which getter to call.
    detail::PushValue(L, (detail::Self<LuaBehaviour>(L).*Get)());
    return 1;
}
template <void (LuaBehaviour::*Set)(LuaBehaviour::Function)>
int SetFunction(lua_State* L) {
    // The assigned value is read from stack index 2 and goes to the setter by value. An assignment
    // has no result, hence the return of 0.
    LuaBehaviour& self = detail::Self<LuaBehaviour>(L);
    (self.*Set)(detail::Reader<LuaBehaviour::Function>::Read(L, 2));
    return 0;
}

// Adds a readable and writable variable to the class open on the state, so it belongs between
// BeginClass and EndClass. Get and Set are fixed to the LuaBehaviour::Function signatures by
// GetFunction and SetFunction; a property of another type does not compile here.
template <LuaName Name, auto Get, auto Set>
void FunctionProperty(LuaInterface::LuaState& state) {
    state.RegVar(Name.c_str(), LuaInterface::LuaVarGuard<Name, GetFunction<Get>>,
                 LuaInterface::LuaVarGuard<Name, SetFunction<Set>>);
}

// --- EventTriggerListener's callbacks: the setter itself lets go of the
// replaced one, so the write goes straight to it ---

template <auto Set>
int SetAction(lua_State* L) {
    using Param = std::tuple_element_t<0, typename detail::MethodShape<decltype(Set)>::Args>;
    // Param is the setter's first parameter type, taken from its signature, so one body serves
    // callbacks of different types and follows along when a setter's type changes.
    EventTriggerListener& self = detail::Self<EventTriggerListener>(L);
    (self.*Set)(detail::Reader<Param>::Read(L, 2));
    return 0;
}
// Only the write side differs from an ordinary property: reads go through the shared
// PropertyGetBody, writes through SetAction.
template <LuaName Name, auto Get, auto Set>
void ActionProperty(LuaInterface::LuaState& state) {
    state.RegVar(Name.c_str(), LuaInterface::LuaVarGuard<Name, PropertyGetBody<Get>>,
                 LuaInterface::LuaVarGuard<Name, SetAction<Set>>);
}

// Get is overloaded in C++, so each form scripts may call has a small function with one exact
// parameter type, whose address can be a template argument.
Ref<EventTriggerListener> GetByObject(const Ref<KilnEngine::SceneObject>& go) { return EventTriggerListener::Get(go); }
// Cast to Component, as the rectangle and transform forms below do, so these three reach the same
// Get overload; the scene object form passes its argument unchanged.
Ref<EventTriggerListener> GetByBehaviour(const Ref<KilnEngine::MonoBehaviour>& behaviour) {
    return EventTriggerListener::Get(behaviour.Cast<KilnEngine::Component>());
}
Ref<EventTriggerListener> GetByRect(const Ref<KilnEngine::RectTransform>& rect) {
    return EventTriggerListener::Get(rect.Cast<KilnEngine::Component>());
}
Ref<EventTriggerListener> GetByTransform(const Ref<KilnEngine::Transform>& transform) {
    return EventTriggerListener::Get(transform.Cast<KilnEngine::Component>());
}

// The handlers called from Lua take the record as the script holds it.
template <void (EventTriggerListener::*Handler)(PointerEventData&)>
void Handle(EventTriggerListener& self, const std::shared_ptr<PointerEventData>& eventData) {
    // The handlers take a reference, so an empty pointer has to be stopped before it is
    // dereferenced; the handler does not run in that case.
    if (!eventData) throw System::ArgumentNullException("eventData: no pointer event record");
    (self.*Handler)(*eventData);
}

// A container given by its transform (a rectangle node is one) is its object.
void TargetByTransform(AdditiveClipBase& self, const Ref<KilnEngine::Transform>& container) {
    // A null transform is passed on as an empty object reference, so the object form decides what
    // no target means and gameObject is not called on null.
    self.SetTargetClipRect(container ? container->gameObject() : Ref<KilnEngine::SceneObject>());
}

// Expects the LuaFramework module to be open on the state. AdditiveClipBase comes first because
// the three classes after it name it as their base.
void BindClipComponents(LuaInterface::LuaState& state) {
    state.BeginClass<AdditiveClipBase, KilnEngine::MonoBehaviour>("AdditiveClipBase");
    Method<"SetClip", &AdditiveClipBase::SetClip>(state);
    // Both forms end in the same C++ member: the first takes the scene object directly, the second
    // goes through TargetByTransform.
    Overloaded<"SetTargetClipRect", "LuaFramework.AdditiveClipBase.SetTargetClipRect",
               MethodForm<&AdditiveClipBase::SetTargetClipRect>, ExtensionForm<&TargetByTransform>>(state);
    Method<"ResetClipRect", &AdditiveClipBase::ResetClipRect>(state);
    Property<"PreferScrollRect", &AdditiveClipBase::PreferScrollRect, &AdditiveClipBase::set_PreferScrollRect>(state);
    Field<"enableRectMaskPadding", &AdditiveClipBase::enableRectMaskPadding>(state);
    state.EndClass();

    state.BeginClass<GraphicAddtiveClip, AdditiveClipBase>("GraphicAddtiveClip");
    // SetClip is registered again from this class's own member. What only the base offers, such as
    // ResetClipRect, is not repeated here or in the other kinds.
    Method<"SetClip", &GraphicAddtiveClip::SetClip>(state);
    Property<"CloneMaterial", &GraphicAddtiveClip::CloneMaterial, &GraphicAddtiveClip::set_CloneMaterial>(state);
    state.EndClass();

    state.BeginClass<RendererAdditiveClip, AdditiveClipBase>("RendererAdditiveClip");
    Method<"SetClip", &RendererAdditiveClip::SetClip>(state);
    Property<"CloneMaterials", &RendererAdditiveClip::CloneMaterials, &RendererAdditiveClip::set_CloneMaterials>(
        state);
    Property<"Renderer", &RendererAdditiveClip::Renderer, &RendererAdditiveClip::set_Renderer>(state);
    state.EndClass();

    state.BeginClass<GroupClip, AdditiveClipBase>("GroupClip");
    Method<"UpdateRenderers", &GroupClip::UpdateRenderers>(state);
    Method<"ResetAll", &GroupClip::ResetAll>(state);
    Method<"SetClip", &GroupClip::SetClip>(state);
    state.EndClass();
}

} // namespace

void BindLuaFramework(LuaInterface::LuaState& state) {
    // Takes no Lua state, so it is not part of the module tree, and it runs again with every state
    // that is bound.
    RegisterConfSerialization();

    // Each BeginModule needs its EndModule. Both levels are closed before LuaFramework opens;
    // otherwise that module would land inside KilnEngine.EventSystems.
    state.BeginModule("KilnEngine");
    state.BeginModule("EventSystems");
    state.BeginClass<PointerEventData>("PointerEventData", LuaInterface::LuaState::kRootClassName);
    Field<"pointerId", &PointerEventData::pointerId>(state);
    Field<"position", &PointerEventData::position>(state);
    Field<"delta", &PointerEventData::delta>(state);
    Field<"pressPosition", &PointerEventData::pressPosition>(state);
    Field<"clickCount", &PointerEventData::clickCount>(state);
    Field<"clickTime", &PointerEventData::clickTime>(state);
    Field<"dragging", &PointerEventData::dragging>(state);
    Field<"pointerEnter", &PointerEventData::pointerEnter>(state);
    Field<"pointerDrag", &PointerEventData::pointerDrag>(state);
    // Bound through accessors, unlike the plain fields above, so a script's write runs
    // set_pointerPress instead of storing into a member directly.
    Property<"pointerPress", &PointerEventData::pointerPress, &PointerEventData::set_pointerPress>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();

    state.BeginModule("LuaFramework");

    state.BeginClass<LuaBehaviour, KilnEngine::MonoBehaviour>("LuaBehaviour");
    Method<"Dispose", &LuaBehaviour::Dispose>(state);
    Method<"Repaint", &LuaBehaviour::Repaint>(state);
    // All six pairs have the same types, so a getter beside the wrong setter, or under the wrong
    // name, would still compile. Check the three names on each line against each other.
    FunctionProperty<"OnAwake", &LuaBehaviour::OnAwake, &LuaBehaviour::set_OnAwake>(state);
    FunctionProperty<"OnStart", &LuaBehaviour::OnStart, &LuaBehaviour::set_OnStart>(state);
    FunctionProperty<"OnEnabled", &LuaBehaviour::OnEnabled, &LuaBehaviour::set_OnEnabled>(state);
    FunctionProperty<"OnDisabled", &LuaBehaviour::OnDisabled, &LuaBehaviour::set_OnDisabled>(state);
    FunctionProperty<"OnDestroyed", &LuaBehaviour::OnDestroyed, &LuaBehaviour::set_OnDestroyed>(state);
    FunctionProperty<"OnRepaint", &LuaBehaviour::OnRepaint, &LuaBehaviour::set_OnRepaint>(state);
    state.EndClass();

    using L = EventTriggerListener;
    // L is the listener class from here to the end of the function, not a lua_State pointer as in
    // the templates above.
    state.BeginClass<L, KilnEngine::MonoBehaviour>("EventTriggerListener");
    // A rectangle node is also a transform, but both of those forms make the same Get call on the
    // same component, so either match gives the same listener.
    Overloaded<"Get", "LuaFramework.EventTriggerListener.Get", StaticForm<&GetByObject>, StaticForm<&GetByBehaviour>,
               StaticForm<&GetByRect>, StaticForm<&GetByTransform>>(state);
    // Names differ from the properties below by the case of the first letter alone: OnDrag runs
    // the handler with a record, onDrag holds the callback.
    Extension<"OnBeginDrag", &Handle<&L::OnBeginDrag>>(state);
    Extension<"OnDrag", &Handle<&L::OnDrag>>(state);
    Extension<"OnDrop", &Handle<&L::OnDrop>>(state);
    Extension<"OnEndDrag", &Handle<&L::OnEndDrag>>(state);
    Extension<"OnPointerClick", &Handle<&L::OnPointerClick>>(state);
    Extension<"OnPointerDown", &Handle<&L::OnPointerDown>>(state);
    Extension<"OnPointerEnter", &Handle<&L::OnPointerEnter>>(state);
    Extension<"OnPointerExit", &Handle<&L::OnPointerExit>>(state);
    Extension<"OnPointerUp", &Handle<&L::OnPointerUp>>(state);
    ActionProperty<"onBeginDrag", &L::onBeginDrag, &L::set_onBeginDrag>(state);
    // onClick and onPointerClick are separate properties with their own accessors; setting one
    // from a script does not go through the other's setter.
    ActionProperty<"onClick", &L::onClick, &L::set_onClick>(state);
    ActionProperty<"onDrag", &L::onDrag, &L::set_onDrag>(state);
    ActionProperty<"onDrop", &L::onDrop, &L::set_onDrop>(state);
    ActionProperty<"onEndDrag", &L::onEndDrag, &L::set_onEndDrag>(state);
    ActionProperty<"onPointerClick", &L::onPointerClick, &L::set_onPointerClick>(state);
    ActionProperty<"onPointerDown", &L::onPointerDown, &L::set_onPointerDown>(state);
    ActionProperty<"onPointerEnter", &L::onPointerEnter, &L::set_onPointerEnter>(state);
    ActionProperty<"onPointerExit", &L::onPointerExit, &L::set_onPointerExit>(state);
    ActionProperty<"onPointerUp", &L::onPointerUp, &L::set_onPointerUp>(state);
    state.EndClass();

    state.BeginClass<RefConf, KilnEngine::MonoBehaviour>("RefConf");
    // Fields are bound by member pointer, so script reads and writes touch the member itself with
    // no accessor in between.
    Field<"audio_clip", &RefConf::audio_clip>(state);
    Field<"font", &RefConf::font>(state);
    Field<"sprite", &RefConf::sprite>(state);
    Field<"texture", &RefConf::texture>(state);
    Field<"x", &RefConf::x>(state);
    Field<"y", &RefConf::y>(state);
    state.EndClass();
    state.BeginClass<ShaderVariantConf, KilnEngine::MonoBehaviour>("ShaderVariantConf");
    Field<"variant", &ShaderVariantConf::variant>(state);
    state.EndClass();
    state.BeginClass<TorvelConf, KilnEngine::MonoBehaviour>("TorvelConf");
    Field<"data", &TorvelConf::data>(state);
    state.EndClass();

    // Called before EndModule so that the clip classes become members of LuaFramework.
    BindClipComponents(state);

    state.BeginClass<SortingGroupsOrder, KilnEngine::MonoBehaviour>("SortingGroupsOrder");
    Method<"AddSortingGroups", &SortingGroupsOrder::AddSortingGroups>(state);
    Method<"UpdateByYAxis", &SortingGroupsOrder::UpdateByYAxis>(state);
    Method<"Clear", &SortingGroupsOrder::Clear>(state);
    state.EndClass();
    // The type only: scripts add it to an object.
    state.BeginClass<EmojiFilter, KilnEngine::MonoBehaviour>("EmojiFilter");
    state.EndClass();

    // Closes the last open module, so the next registration in LuaBinder's list starts at the
    // level this one started from.
    state.EndModule();
}

} // namespace LuaFramework::Bindings
