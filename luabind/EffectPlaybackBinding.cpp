// The effect playback components of the global module: EffectObject (Play,
// PlayFrom, ChangeParticleSpeed, ResetParticleSpeed,
// GetParticleSystemDuration, HandlePerformance, CalcEffectDuration, the
// three quality thresholds, duration, needAdaptScale, cullLevel1,
// cullLevel2, animator, rootParticleSystem), ParticleEffecter (SetSpeed,
// SetAngle, SetAngleAndSpeed, SetAllAngleAndSpeed) and
// AnimationEventDispatcher (every operation, BuiltinEventType and
// OnRecvedEvent, a Lua function the dispatcher calls with one or two
// arguments).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/playback/AnimationEventDispatcher.h"
#include "ui/playback/EffectObject.h"
#include "ui/playback/ParticleEffecter.h"

#include "kiln/engine/MonoBehaviour.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

namespace LuaFramework::Bindings {

namespace {
// Publishes three playback components to Lua, with most entries given to the binding templates as
// pointers to C++ members. OnRecvedEvent is the exception: its value is a Lua function, so it has
// hand-written accessors. Both fetch the component through Dispatcher; the getter pushes the
// stored function back, and the setter wraps the function in stack slot 2 by way of the LuaState
// found for the lua_State. BindEffectPlayback opens and closes its scopes in strict pairs.
KilnEngine::Ref<AnimationEventDispatcher> Dispatcher(lua_State* L) {
    const auto self = LuaInterface::LuaCheck<KilnEngine::Ref<AnimationEventDispatcher>>(L, 1);
    // Both accessors dereference the result at once, so an empty Ref has to end here, before any
    // member is reached.
    if (!self) throw System::NullReferenceException("AnimationEventDispatcher: no object (nil or destroyed)");
    return self;
}

int GetOnRecvedEvent(lua_State* L) {
    const auto& function = Dispatcher(L)->OnRecvedEvent();
    // A stored function that is no longer alive reads as nil, the same as one never set, so a
    // script needs one test for both.
    if (function && function->IsAlive()) function->LuaBaseRef::Push(L);
    else lua_pushnil(L);
    return 1;
}

int SetOnRecvedEvent(lua_State* L) {
    const auto self = Dispatcher(L);
    // Slot 1 is the component and slot 2 the new value. Nil clears the handler and is tested
    // first, because the type check below would refuse it.
    if (lua_isnoneornil(L, 2)) {
        self->set_OnRecvedEvent(nullptr);
        return 0;
    }
    // Only a real function passes; a table with a __call metamethod is refused.
    luaL_checktype(L, 2, LUA_TFUNCTION);
    // The wrapper is made by the state object, not by the raw lua_State, so that object is looked
    // up first. Finding none throws and leaves the previous handler in place.
    LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
    if (!state) throw System::InvalidOperationException("OnRecvedEvent: no LuaState for this lua_State");
    self->set_OnRecvedEvent(state->ToLuaFunction(2));
    return 0;
}
} // namespace

void BindEffectPlayback(LuaInterface::LuaState& state) {
    state.BeginModule("");

    state.BeginClass<EffectObject, KilnEngine::MonoBehaviour>("EffectObject");
    Method<"Play", &EffectObject::Play>(state);
    Method<"PlayFrom", &EffectObject::PlayFrom>(state);
    Method<"ChangeParticleSpeed", &EffectObject::ChangeParticleSpeed>(state);
    Method<"ResetParticleSpeed", &EffectObject::ResetParticleSpeed>(state);
    Method<"GetParticleSystemDuration", &EffectObject::GetParticleSystemDuration>(state);
    Method<"HandlePerformance", &EffectObject::HandlePerformance>(state);
    Method<"CalcEffectDuration", &EffectObject::CalcEffectDuration>(state);
    Static<"LOW_QUALITY_LEVEL", &EffectObject::LOW_QUALITY_LEVEL>(state);
    Static<"MID_QUALITY_LEVEL", &EffectObject::MID_QUALITY_LEVEL>(state);
    Static<"HIGH_QUALITY_LEVEL", &EffectObject::HIGH_QUALITY_LEVEL>(state);
    Field<"duration", &EffectObject::duration>(state);
    Field<"needAdaptScale", &EffectObject::needAdaptScale>(state);
    Field<"cullLevel1", &EffectObject::cullLevel1>(state);
    Field<"cullLevel2", &EffectObject::cullLevel2>(state);
    Field<"animator", &EffectObject::animator>(state);
    Property<"rootParticleSystem", &EffectObject::rootParticleSystem>(state);
    state.EndClass();

    state.BeginClass<ParticleEffecter, KilnEngine::MonoBehaviour>("ParticleEffecter");
    Method<"SetSpeed", &ParticleEffecter::SetSpeed>(state);
    Method<"SetAngle", &ParticleEffecter::SetAngle>(state);
    Method<"SetAngleAndSpeed", &ParticleEffecter::SetAngleAndSpeed>(state);
    // Static, so it goes through Function and needs no object, unlike the three methods above.
    Function<"SetAllAngleAndSpeed", &ParticleEffecter::SetAllAngleAndSpeed>(state);
    state.EndClass();

    using D = AnimationEventDispatcher;
    state.BeginClass<D, KilnEngine::MonoBehaviour>("AnimationEventDispatcher");
    Method<"AFireEvent", &D::AFireEvent>(state);
    Method<"PlaySound", &D::PlaySound>(state);
    Method<"StopSound", &D::StopSound>(state);
    Method<"StopBGM", &D::StopBGM>(state);
    Method<"MuteBGM", &D::MuteBGM>(state);
    Method<"UnMuteBGM", &D::UnMuteBGM>(state);
    Method<"AFireEventBuiltin", &D::AFireEventBuiltin>(state);
    Method<"Resume", &D::Resume>(state);
    Method<"GetAnimator", &D::GetAnimator>(state);
    // RegVar takes a getter and setter pair, which lets the two bodies above do the conversion
    // themselves.
    state.RegVar("OnRecvedEvent", LuaInterface::LuaMember<&GetOnRecvedEvent>, LuaInterface::LuaMember<&SetOnRecvedEvent>);
    state.EndClass();
    // The class is closed before a scope is opened under its name, and that scope is ended by
    // EndModule, not EndClass.
    BeginNested(state, "AnimationEventDispatcher");
    Enum<D::BuiltinEventType>(state, "BuiltinEventType",
                              {{"Pause", D::BuiltinEventType::Pause}, {"Restart", D::BuiltinEventType::Restart}});
    state.EndModule();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
