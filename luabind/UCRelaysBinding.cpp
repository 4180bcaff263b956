// The relays and input widgets as scripts see them:
// - KilnEngine.Events: the event objects the relays hand out (AddListener,
//   RemoveListener, RemoveAllListeners, Invoke, New) and the constructors of
//   their listener types; KilnEngine.Collision2D, the record the collision
//   callbacks of Collider2Dable carry;
// - UC.Dragable: Dragable, Ray2DDragable; UC.Collisionable:
//   Collider2DDragable, LayerCollisionable (CollisionableEvent),
//   LayerTriggerable (TriggerableEvent, CastInfo; casts return the result,
//   then the out values), Collider2Dable (preload entry);
// - UC.Button_: CommonButton (ButtonColorType), ButtonClickAnimator;
//   UC: LongPressButton, DeselectButton, SimpleToggle; UC.Clickable,
//   UC.Click, UC.Dropable, Hero.CardDragable, UC.Slider_, UC.InputField_,
//   UC.Sound.SfxEx.
// The events and callbacks that carry the event system's pointer record
// (Ray2DDragable's drag events, Collider2DClickable's, ClickHandler's) hand
// each listener its own copy of it.

#include "luabind/BindingSupport.h"
#include "luabind/EventClassBinding.h"
#include "luabind/LuaDelegateConstructor.h"
#include "luabind/ModuleBindings.h"

#include "ui/button/ButtonClickAnimator.h"
#include "ui/button/CommonButton.h"
#include "ui/button/LongPressButton.h"
#include "ui/clickable/ClickHandler.h"
#include "ui/clickable/Collider2DClickable.h"
#include "ui/clickable/DeselectButton.h"
#include "ui/clickable/EmptyRaycast.h"
#include "ui/clickable/InvalidClickable.h"
#include "ui/clickable/MouseClickable.h"
#include "ui/collisionable/Collider2DDragable.h"
#include "ui/collisionable/Collider2Dable.h"
#include "ui/collisionable/LayerCollisionable.h"
#include "ui/collisionable/LayerTriggerable.h"
#include "ui/dragable/Dragable.h"
#include "ui/dragable/Ray2DDragable.h"
#include "ui/dropable/Drop.h"
#include "ui/dropable/Dropable.h"
#include "ui/hero/CardDragable.h"
#include "ui/sound/SfxEx.h"
#include "ui/widgets/CustomSlider.h"
#include "ui/widgets/InputLengthLimit.h"
#include "ui/widgets/SimpleToggle.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/audio/AudioSource.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Collision2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/ScrollRect.h"

#include "luart/LuaFunction.h"
#include "luart/LuaOutParam.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <memory>
#include <string>
#include <utility>

namespace LuaFramework::Bindings {

namespace {

using LuaInterface::LuaOut;
using LuaInterface::LuaReturn;
// Base name for the classes below that are not components, such as Collision2D and CastInfo.
constexpr const char* kRoot = LuaInterface::LuaState::kRootClassName;

using PlainEvent = KilnEngine::Events::KilnEvent<>;
using PointEvent = UC::Dragable::PointEvent;
using ObjectPointEvent = UC::Clickable::ObjectPointEvent;
using ObjectEvent = UC::Dropable::Dropable::DropEvent;
using PointerPointEvent = UC::Dragable::PointerPointEvent;
using PointerRecord = std::shared_ptr<KilnEngine::EventSystems::PointerEventData>;
using KilnEngine::Ref;
using KilnEngine::SceneObject;

// --- Collider2Dable: its six Lua functions ---

using UC::Collisionable::Collider2Dable;
using Slot = Collider2Dable::Function Collider2Dable::*;

// The member pointer is a template argument, so each of the six slots gets a plain function of its
// own, which is what RegVar needs. The slot is chosen at compile time and self.*S reads that
// member.
template <Slot S>
int GetSlot(lua_State* L) {
    const Collider2Dable& self = detail::Self<Collider2Dable>(L);
    const Collider2Dable::Function& function = self.*S;
    // A function that is no longer alive reads as nil, just like an empty slot, so a script does
    // not get a dead reference. The qualified name selects the Push of LuaBaseRef that takes the
    // lua_State.
    if (function && function->IsAlive()) function->LuaBaseRef::Push(L);
    else lua_pushnil(L);
    return 1;
}

// Setter for one slot. The new function is obtained before the old one is given up, so a wrong
// argument leaves the slot as it was.
template <Slot S>
int SetSlot(lua_State* L) {
    Collider2Dable& self = detail::Self<Collider2Dable>(L);
    Collider2Dable::Function function;
    // With nil, or with no argument, function stays empty; the slot is then cleared and the old
    // function is disposed of.
    if (!lua_isnoneornil(L, 2)) {
        // Anything but a function is refused here, before a reference to it is made.
        luaL_checktype(L, 2, LUA_TFUNCTION);
        LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
        if (!state) throw System::InvalidOperationException("Collider2Dable: no LuaState for this lua_State");
        function = state->ToLuaFunction(2);
    }
    Collider2Dable::Function& held = self.*S;
    // The comparison covers assigning the function that the slot already holds: if both pointers
    // name the same object, disposing of it would kill the function about to be stored. A
    // different function that is still alive is released explicitly before the slot is
    // overwritten.
    if (held && held->IsAlive() && held != function) held->Dispose();
    held = std::move(function);
    return 0;
}

// Joins the getter and setter of one slot into one Lua variable. The same S goes to both, so they
// cannot end up on different members.
template <Slot S>
void SlotVar(LuaInterface::LuaState& state, const char* name) {
    state.RegVar(name, LuaInterface::LuaMember<&GetSlot<S>>, LuaInterface::LuaMember<&SetSlot<S>>);
}

// Registers the whole class, and is called from the preload opener below rather than from
// BindUCCollisionable. It opens and closes both modules itself.
void Collider2DableMembers(LuaInterface::LuaState& state) {
    state.BeginModule("UC");
    state.BeginModule("Collisionable");
    state.BeginClass<Collider2Dable, KilnEngine::MonoBehaviour>("Collider2Dable");
    // The first six names are the slots that hold a script's functions. The six names ending in 2D
    // further down are methods that can be called on the component.
    SlotVar<&Collider2Dable::OnCollisionEnter>(state, "OnCollisionEnter");
    SlotVar<&Collider2Dable::OnCollisionExit>(state, "OnCollisionExit");
    SlotVar<&Collider2Dable::OnCollisionStay>(state, "OnCollisionStay");
    SlotVar<&Collider2Dable::OnTriggerEnter>(state, "OnTriggerEnter");
    SlotVar<&Collider2Dable::OnTriggerStay>(state, "OnTriggerStay");
    SlotVar<&Collider2Dable::OnTriggerExit>(state, "OnTriggerExit");
    // For the collision methods the Lua name differs from the C++ one: OnCollisionEnter2D calls
    // CollisionEnter. The trigger methods keep one name on both sides.
    Method<"OnCollisionEnter2D", &Collider2Dable::CollisionEnter>(state);
    Method<"OnCollisionStay2D", &Collider2Dable::CollisionStay>(state);
    Method<"OnCollisionExit2D", &Collider2Dable::CollisionExit>(state);
    Method<"OnTriggerEnter2D", &Collider2Dable::OnTriggerEnter2D>(state);
    Method<"OnTriggerStay2D", &Collider2Dable::OnTriggerStay2D>(state);
    Method<"OnTriggerExit2D", &Collider2Dable::OnTriggerExit2D>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

// Preload entry for Collider2Dable. It returns no Lua value; the class is reached through its
// module.
int OpenCollider2Dable(lua_State* L) {
    Collider2DableMembers(*LuaInterface::LuaState::Get(L));
    return 0;
}

// --- LayerTriggerable's casts: the result, then the out values ---

using UC::Collisionable::CastInfo;
using UC::Collisionable::LayerTriggerable;

// Two C++ overloads share this function and are told apart by the number of arguments. A script
// fills the place of each out parameter with some value, which is not read; the real values come
// back as extra results after the bool.
int TryCast(lua_State* L) {
    LayerTriggerable& self = detail::Self<LayerTriggerable>(L);
    // The object is not counted. self:TryCast(1, 0, nil) puts four values on the stack, so count
    // is 3 and the single-hit form runs; a trailing nil that is written out does count.
    const int count = lua_gettop(L) - 1;
    // The two directions are common to both forms and are read first, so a wrong direction is
    // reported before a wrong number of arguments.
    const float dirX = LuaInterface::LuaCheck<float>(L, 2);
    const float dirY = LuaInterface::LuaCheck<float>(L, 3);
    if (count == 3) {
        LuaOut<std::shared_ptr<CastInfo>> info;
        const bool ok = self.TryCast(dirX, dirY, info.Value);
        // The script receives ok first and info second.
        return LuaReturn(L, ok, info);
    }
    if (count == 4) {
        LuaOut<int> hits;
        LuaOut<std::shared_ptr<LayerTriggerable::CastInfos>> infos;
        const bool ok = self.TryCast(dirX, dirY, hits.Value, infos.Value);
        // This form gives three results: ok, the hits value and the list.
        return LuaReturn(L, ok, hits, infos);
    }
    LuaInterface::ThrowNoOverload(count);
    return 0;
}

int TryCastAll(lua_State* L) {
    LayerTriggerable& self = detail::Self<LayerTriggerable>(L);
    // Seven is the object, four floats and two places for out values. The number reported leaves
    // the object out: with five values on the stack it says 4.
    if (lua_gettop(L) != 7) LuaInterface::ThrowNoOverload(lua_gettop(L) - 1);
    LuaOut<int> hits;
    LuaOut<std::shared_ptr<LayerTriggerable::CastInfos>> infos;
    // The compiler may read these arguments in whatever order it likes. That does no harm, as each
    // read names a fixed stack index.
    const bool ok = self.TryCastAll(LuaInterface::LuaCheck<float>(L, 2), LuaInterface::LuaCheck<float>(L, 3),
                                    LuaInterface::LuaCheck<float>(L, 4), LuaInterface::LuaCheck<float>(L, 5),
                                    hits.Value, infos.Value);
    return LuaReturn(L, ok, hits, infos);
}

// A static function, so there is no object and the floats start at index 1. Scripts have to call
// it with a dot: with a colon the object would take index 1 and shift the rest by one.
int TryCircleCast(lua_State* L) {
    // Seven here is five floats, one integer and one place for the out value. With no object on
    // the stack, the count is reported as it is.
    if (lua_gettop(L) != 7) LuaInterface::ThrowNoOverload(lua_gettop(L));
    LuaOut<std::shared_ptr<CastInfo>> info;
    const bool ok = LayerTriggerable::TryCircleCast(
        LuaInterface::LuaCheck<float>(L, 1), LuaInterface::LuaCheck<float>(L, 2), LuaInterface::LuaCheck<float>(L, 3),
        LuaInterface::LuaCheck<float>(L, 4), LuaInterface::LuaCheck<float>(L, 5), LuaInterface::LuaCheck<int32_t>(L, 6),
        info.Value);
    return LuaReturn(L, ok, info);
}

} // namespace

// Registers the event classes together with the constructors of the listener types that fit them.
// The parameter types stand in both, so KilnAction_float_float is the listener for
// KilnEvent_float_float; a new signature needs an entry on each side.
void BindUCRelayEvents(LuaInterface::LuaState& state) {
    using namespace KilnEngine::Events;
    state.BeginModule("KilnEngine");
    state.BeginModule("Events");
    // EventClass takes the event type followed by its parameter types. This event has no
    // parameters, so nothing follows.
    EventClass<PlainEvent>(state, "KilnEvent");
    EventClass<PointEvent, float, float>(state, "KilnEvent_float_float");
    EventClass<ObjectPointEvent, float, float, Ref<SceneObject>>(state, "KilnEvent_float_float_KilnEngine_SceneObject");
    EventClass<ObjectEvent, Ref<SceneObject>>(state, "KilnEvent_KilnEngine_SceneObject");
    EventClass<PointerPointEvent, float, float, PointerRecord>(state,
                                                              "KilnEvent_float_float_KilnEngine_EventSystems_PointerEventData");
    RegDelegateConstructor<KilnAction<>>(state, "KilnAction");
    RegDelegateConstructor<KilnAction<float, float>>(state, "KilnAction_float_float");
    RegDelegateConstructor<KilnAction<float, float, Ref<SceneObject>>>(state,
                                                                      "KilnAction_float_float_KilnEngine_SceneObject");
    RegDelegateConstructor<KilnAction<Ref<SceneObject>>>(state, "KilnAction_KilnEngine_SceneObject");
    RegDelegateConstructor<KilnAction<float, float, PointerRecord>>(
        state, "KilnAction_float_float_KilnEngine_EventSystems_PointerEventData");
    // The two component listener types have no event class in this module. Their events,
    // CollisionableEvent and TriggerableEvent, are registered by BindUCCollisionable inside the
    // classes that own them.
    RegDelegateConstructor<KilnAction<Ref<UC::Collisionable::LayerCollisionable>>>(
        state, "KilnAction_UC_Collisionable_LayerCollisionable");
    RegDelegateConstructor<KilnAction<Ref<LayerTriggerable>>>(state, "KilnAction_UC_Collisionable_LayerTriggerable");
    // Closes Events but leaves KilnEngine open, so Collision2D below becomes
    // KilnEngine.Collision2D and not part of Events.
    state.EndModule();

    using KilnEngine::Collision2D;
    state.BeginClass<Collision2D>("Collision2D", kRoot);
    // Lets scripts create a Collision2D of their own as well as receive one.
    Constructor<Collision2D>(state);
    Field<"collider", &Collision2D::collider>(state);
    Field<"otherCollider", &Collision2D::otherCollider>(state);
    Field<"rigidbody", &Collision2D::rigidbody>(state);
    Field<"otherRigidbody", &Collision2D::otherRigidbody>(state);
    Field<"relativeVelocity", &Collision2D::relativeVelocity>(state);
    // Computed by a getter and given no setter, unlike the fields above it.
    Property<"contactCount", &Collision2D::contactCount>(state);
    state.EndClass();
    state.EndModule();

    // Opens System a second time for two delegate types that are not in the list of
    // ForEachSystemDelegateType. They get their constructors here, and code that walks that list
    // does not meet them.
    state.BeginModule("System");
    RegDelegateConstructor<System::Action<KilnEngine::Vector2>>(state, "Action_KilnEngine_Vector2");
    // The type is an alias declared by CardDragable; the name spells out its two parameters, a
    // Vector2 and a Drop.
    RegDelegateConstructor<Hero::CardDragable::DropCallback>(state, "Action_KilnEngine_Vector2_UC_Dropable_Drop");
    state.EndModule();
}

void BindUCDragable(LuaInterface::LuaState& state) {
    using UC::Dragable::Dragable;
    using UC::Dragable::Ray2DDragable;
    state.BeginModule("UC");
    state.BeginModule("Dragable");

    state.BeginClass<Dragable, KilnEngine::MonoBehaviour>("Dragable");
    // The three events have a getter alone: a script takes the event object and works with its
    // listeners, but gets no setter to put another event in its place.
    Property<"OnBegin", &Dragable::OnBegin>(state);
    Property<"OnDragging", &Dragable::OnDragging>(state);
    Property<"OnEnd", &Dragable::OnEnd>(state);
    state.EndClass();

    state.BeginClass<Ray2DDragable, KilnEngine::MonoBehaviour>("Ray2DDragable");
    // Here the three drag events also have setters, so a script may replace the event object as a
    // whole. OnEnter and OnExit below are without one.
    Property<"OnBegin", &Ray2DDragable::OnBegin, &Ray2DDragable::set_OnBegin>(state);
    Property<"OnDragging", &Ray2DDragable::OnDragging, &Ray2DDragable::set_OnDragging>(state);
    Property<"OnEnd", &Ray2DDragable::OnEnd, &Ray2DDragable::set_OnEnd>(state);
    Property<"OnEnter", &Ray2DDragable::OnEnter>(state);
    Property<"OnExit", &Ray2DDragable::OnExit>(state);
    // The five pass switches are plain fields, each of which can be set without affecting the
    // others.
    Field<"AllowBeginDragPass", &Ray2DDragable::AllowBeginDragPass>(state);
    Field<"AllowDragPass", &Ray2DDragable::AllowDragPass>(state);
    Field<"AllowEndDragPass", &Ray2DDragable::AllowEndDragPass>(state);
    Field<"AllowPointEnterPass", &Ray2DDragable::AllowPointEnterPass>(state);
    Field<"AllowPointExitPass", &Ray2DDragable::AllowPointExitPass>(state);
    Property<"Cam", &Ray2DDragable::Cam>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

void BindUCCollisionable(LuaInterface::LuaState& state) {
    using UC::Collisionable::Collider2DDragable;
    using UC::Collisionable::LayerCollisionable;
    state.BeginModule("UC");
    state.BeginModule("Collisionable");

    // Adds no members of its own. The registration gives the type its own Lua class, whose base is
    // the Ray2DDragable that BindUCDragable registers.
    state.BeginClass<Collider2DDragable, UC::Dragable::Ray2DDragable>("Collider2DDragable");
    state.EndClass();

    state.BeginClass<LayerCollisionable, KilnEngine::MonoBehaviour>("LayerCollisionable");
    // These events can be replaced as well as read. Their class is CollisionableEvent, registered
    // in the nested scope below.
    Property<"OnCollisionEnter", &LayerCollisionable::OnCollisionEnter, &LayerCollisionable::set_OnCollisionEnter>(state);
    Property<"OnCollisionExit", &LayerCollisionable::OnCollisionExit, &LayerCollisionable::set_OnCollisionExit>(state);
    Property<"OnSleeping", &LayerCollisionable::OnSleeping, &LayerCollisionable::set_OnSleeping>(state);
    Field<"Param1", &LayerCollisionable::Param1>(state);
    Field<"Param2", &LayerCollisionable::Param2>(state);
    Field<"ContactPoint2DX", &LayerCollisionable::ContactPoint2DX>(state);
    Field<"ContactPoint2DY", &LayerCollisionable::ContactPoint2DY>(state);
    state.EndClass();
    // Reopens the finished class as a scope, so the event becomes
    // UC.Collisionable.LayerCollisionable.CollisionableEvent. Its listeners receive a
    // LayerCollisionable.
    BeginNested(state, "LayerCollisionable");
    EventClass<LayerCollisionable::CollisionableEvent, Ref<LayerCollisionable>>(state, "CollisionableEvent");
    state.EndModule();

    state.BeginClass<LayerTriggerable, KilnEngine::MonoBehaviour>("LayerTriggerable");
    Property<"OnTriggerEnter", &LayerTriggerable::OnTriggerEnter, &LayerTriggerable::set_OnTriggerEnter>(state);
    Property<"OnTriggerExit", &LayerTriggerable::OnTriggerExit, &LayerTriggerable::set_OnTriggerExit>(state);
    Field<"Param1", &LayerTriggerable::Param1>(state);
    Field<"Param2", &LayerTriggerable::Param2>(state);
    Property<"Collider", &LayerTriggerable::Collider>(state);
    // The getter is castInfos because LayerTriggerable already uses CastInfos as the name of a
    // type. Scripts see the capitalised form.
    Property<"CastInfos", &LayerTriggerable::castInfos>(state);
    // The three casts read the Lua stack themselves, since they check their own argument counts
    // and return several results.
    Custom<"TryCast", &TryCast>(state);
    Custom<"TryCastAll", &TryCastAll>(state);
    Custom<"TryCircleCast", &TryCircleCast>(state);
    state.EndClass();
    BeginNested(state, "LayerTriggerable");
    EventClass<LayerTriggerable::TriggerableEvent, Ref<LayerTriggerable>>(state, "TriggerableEvent");
    // In C++ CastInfo sits directly in UC::Collisionable, but for scripts it is placed inside the
    // class, as UC.Collisionable.LayerTriggerable.CastInfo.
    state.BeginClass<CastInfo>("CastInfo", kRoot);
    Constructor<CastInfo>(state);
    // Positions and directions are exposed as separate X and Y fields, so a script reads them one
    // by one and not as vectors.
    Field<"CentroidX", &CastInfo::CentroidX>(state);
    Field<"CentroidY", &CastInfo::CentroidY>(state);
    Field<"NormalX", &CastInfo::NormalX>(state);
    Field<"NormalY", &CastInfo::NormalY>(state);
    Field<"ReflectX", &CastInfo::ReflectX>(state);
    Field<"ReflectY", &CastInfo::ReflectY>(state);
    Field<"PointX", &CastInfo::PointX>(state);
    Field<"PointY", &CastInfo::PointY>(state);
    Field<"Target", &CastInfo::Target>(state);
    state.EndClass();
    state.EndModule();

    state.EndModule();
    state.EndModule();
    // Both modules are already closed, which is fine because the name is a full path and
    // Collider2DableMembers opens the modules again when the entry runs.
    state.AddPreLoad<Collider2Dable>("UC.Collisionable.Collider2Dable", LuaInterface::LuaGuard<&OpenCollider2Dable>);
}

void BindUCButton(LuaInterface::LuaState& state) {
    using UC::Button_::ButtonClickAnimator;
    using UC::Button_::CommonButton;
    state.BeginModule("UC");
    state.BeginModule("Button_");

    state.BeginClass<CommonButton, KilnEngine::MonoBehaviour>("CommonButton");
    Property<"IsEnabled", &CommonButton::IsEnabled, &CommonButton::set_IsEnabled>(state);
    Method<"SetBtnColorType", &CommonButton::SetBtnColorType>(state);
    Method<"SetBtnName", &CommonButton::SetBtnName>(state);
    Method<"RefreshBySpriteAndContent", &CommonButton::RefreshBySpriteAndContent>(state);
    Method<"RefreshBySpriteAndLangKey", &CommonButton::RefreshBySpriteAndLangKey>(state);
    state.EndClass();
    // Opened after EndClass so that scripts reach the values as
    // UC.Button_.CommonButton.ButtonColorType.eRed and the like.
    BeginNested(state, "CommonButton");
    using Type = CommonButton::ButtonColorType;
    Enum<Type>(state, "ButtonColorType",
               {{"eBlue", Type::eBlue},
                {"eYellow", Type::eYellow},
                {"eBlack", Type::eBlack},
                {"eGray", Type::eGray},
                {"eActivityYellowState", Type::eActivityYellowState},
                {"eRed", Type::eRed},
                {"eGreen", Type::eGreen}});
    state.EndModule();

    state.BeginClass<ButtonClickAnimator, KilnEngine::MonoBehaviour>("ButtonClickAnimator");
    Method<"InitScale", &ButtonClickAnimator::InitScale>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

void BindUCWidgets(LuaInterface::LuaState& state) {
    // These widgets sit directly in UC with no module of their own below it, so a single EndModule
    // at the end is enough.
    state.BeginModule("UC");

    state.BeginClass<UC::LongPressButton, KilnEngine::MonoBehaviour>("LongPressButton");
    Field<"LongPressDuration", &UC::LongPressButton::LongPressDuration>(state);
    // Has a setter, so a script can put another object in its place; LongPressDuration above is a
    // plain field.
    Property<"onLongPress", &UC::LongPressButton::onLongPress, &UC::LongPressButton::set_onLongPress>(state);
    state.EndClass();

    state.BeginClass<UC::DeselectButton, KilnEngine::MonoBehaviour>("DeselectButton");
    Property<"Deselect", &UC::DeselectButton::Deselect, &UC::DeselectButton::set_Deselect>(state);
    state.EndClass();

    state.BeginClass<UC::SimpleToggle, KilnEngine::MonoBehaviour>("SimpleToggle");
    Field<"ActiveState", &UC::SimpleToggle::ActiveState>(state);
    Field<"DeActiveState", &UC::SimpleToggle::DeActiveState>(state);
    Field<"BindedObj", &UC::SimpleToggle::BindedObj>(state);
    Method<"SetIsOnWithoutNotify", &UC::SimpleToggle::SetIsOnWithoutNotify>(state);
    state.EndClass();

    state.EndModule();
}

void BindUCClickable(LuaInterface::LuaState& state) {
    using namespace UC::Clickable;
    state.BeginModule("UC");
    state.BeginModule("Clickable");

    state.BeginClass<Collider2DClickable, KilnEngine::MonoBehaviour>("Collider2DClickable");
    // The switches say Pointer while the events below say Point, as in OnPointDown. Scripts have
    // to use the two spellings as they stand.
    Field<"AllowPointerClickPass", &Collider2DClickable::AllowPointerClickPass>(state);
    Field<"AllowPointerDownPass", &Collider2DClickable::AllowPointerDownPass>(state);
    Field<"AllowPointerUpPass", &Collider2DClickable::AllowPointerUpPass>(state);
    Property<"OnClick", &Collider2DClickable::OnClick, &Collider2DClickable::set_OnClick>(state);
    Property<"OnPointDown", &Collider2DClickable::OnPointDown, &Collider2DClickable::set_OnPointDown>(state);
    Property<"OnPointUp", &Collider2DClickable::OnPointUp, &Collider2DClickable::set_OnPointUp>(state);
    state.EndClass();

    // No members are added. Scripts still get a class of this name, with MonoBehaviour as its
    // base.
    state.BeginClass<EmptyRaycast, KilnEngine::MonoBehaviour>("EmptyRaycast");
    state.EndClass();

    state.BeginClass<InvalidClickable, KilnEngine::MonoBehaviour>("InvalidClickable");
    // A getter without a setter, as for both entries of MouseClickable below; the events of
    // Collider2DClickable above can be assigned.
    Property<"OnMouseDown", &InvalidClickable::OnMouseDown>(state);
    state.EndClass();

    state.BeginClass<MouseClickable, KilnEngine::MonoBehaviour>("MouseClickable");
    Property<"OnMouseDown", &MouseClickable::OnMouseDown>(state);
    Property<"OnMouseUp", &MouseClickable::OnMouseUp>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

void BindUCClick(LuaInterface::LuaState& state) {
    state.BeginModule("UC");
    state.BeginModule("Click");
    using UC::Click::ClickHandler;
    state.BeginClass<ClickHandler, KilnEngine::MonoBehaviour>("ClickHandler");
    // The three callbacks are bound as fields, so a script's assignment goes straight to the
    // member and takes the place of what it held.
    Field<"onClick", &ClickHandler::onClick>(state);
    Field<"onClickDown", &ClickHandler::onClickDown>(state);
    Field<"onClickUp", &ClickHandler::onClickUp>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

void BindUCDropable(LuaInterface::LuaState& state) {
    using UC::Dropable::Drop;
    using UC::Dropable::Dropable;
    state.BeginModule("UC");
    state.BeginModule("Dropable");

    // The module and the class share a name, so the class is UC.Dropable.Dropable.
    state.BeginClass<Dropable, KilnEngine::MonoBehaviour>("Dropable");
    // This Drop is a property of a Dropable object. The class registered below under the same name
    // is UC.Dropable.Drop; the two do not clash because they live in different tables.
    Property<"Drop", &Dropable::Drop, &Dropable::set_Drop>(state);
    state.EndClass();

    state.BeginClass<Drop, KilnEngine::MonoBehaviour>("Drop");
    Field<"bindedId", &Drop::bindedId>(state);
    state.EndClass();

    state.EndModule();
    state.EndModule();
}

void BindHero(LuaInterface::LuaState& state) {
    using Hero::CardDragable;
    // Hero is a module at the top level, beside UC and not inside it.
    state.BeginModule("Hero");
    state.BeginClass<CardDragable, KilnEngine::MonoBehaviour>("CardDragable");
    Field<"scrollRect", &CardDragable::scrollRect>(state);
    Field<"TriggerDragTime", &CardDragable::TriggerDragTime>(state);
    // The four callbacks are fields. Constructors for the delegate types with a Vector2 are
    // registered at the end of BindUCRelayEvents, in the System module.
    Field<"onClicked", &CardDragable::onClicked>(state);
    Field<"onDragBegin", &CardDragable::onDragBegin>(state);
    Field<"onDragging", &CardDragable::onDragging>(state);
    Field<"onDragEnd", &CardDragable::onDragEnd>(state);
    state.EndClass();
    state.EndModule();
}

void BindUCSlider(LuaInterface::LuaState& state) {
    using UC::Slider_::CustomSlider;
    state.BeginModule("UC");
    state.BeginModule("Slider_");
    state.BeginClass<CustomSlider, KilnEngine::MonoBehaviour>("CustomSlider");
    // No setter is given: a script reads onPointerUp and works with what it gets.
    Property<"onPointerUp", &CustomSlider::onPointerUp>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

void BindUCInputField(LuaInterface::LuaState& state) {
    using UC::InputField_::InputLengthLimit;
    state.BeginModule("UC");
    state.BeginModule("InputField_");
    state.BeginClass<InputLengthLimit, KilnEngine::MonoBehaviour>("InputLengthLimit");
    // A plain field, so a new limit from a script is stored without a setter call.
    Field<"MaxLimit", &InputLengthLimit::MaxLimit>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

void BindUCSound(LuaInterface::LuaState& state) {
    using UC::Sound::SfxEx;
    state.BeginModule("UC");
    state.BeginModule("Sound");
    state.BeginClass<SfxEx, KilnEngine::MonoBehaviour>("SfxEx");
    // Getter alone, so a script can use the audio source but cannot assign another through this
    // entry.
    Property<"ThisAudioSource", &SfxEx::ThisAudioSource>(state);
    Method<"Play", &SfxEx::Play>(state);
    Method<"Stop", &SfxEx::Stop>(state);
    // Mute and Volume are static, unlike Play and Stop: a script sets them on the class, as in
    // UC.Sound.SfxEx.Volume, and not for one particular sound.
    StaticProperty<"Mute", &SfxEx::Mute, &SfxEx::set_Mute>(state);
    StaticProperty<"Volume", &SfxEx::Volume, &SfxEx::set_Volume>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
