// UC.Replay.SpineReplay (TryGetCurrentAnimName, Play, StopEffects, Configs,
// SkeletonAnim) with its Config record (constructor, Replay, Stop,
// MainName, AnimName, Effects, PsEffects), and
// UC.Animation.AnimationCurveProxy. Out parameters come back as extra
// results: TryGetCurrentAnimName() -> ok, animName, loop;
// Play(mainName, loop, trackIndex) -> ok, duration.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/playback/AnimationCurveProxy.h"
#include "ui/playback/SpineReplay.h"

#include "kiln/engine/MonoBehaviour.h"

#include <string>

namespace LuaFramework::Bindings {

namespace {
using UC::Replay::SpineReplay;

// Shared first step of both hand-written functions: it turns argument 1 into a SpineReplay
// reference and throws when that is null, so callers can dereference the result without a test of
// their own.
KilnEngine::Ref<SpineReplay> Replay(lua_State* L) {
    const auto self = LuaInterface::LuaCheck<KilnEngine::Ref<SpineReplay>>(L, 1);
    if (!self) throw System::NullReferenceException("UC.Replay.SpineReplay: no object (nil or destroyed)");
    return self;
}

// Pushes three values on success and on failure alike, so a script can unpack ok, name and loop by
// fixed position.
int TryGetCurrentAnimName(lua_State* L) {
    std::string name;
    bool loop = false;
    const bool ok = Replay(L)->TryGetCurrentAnimName(name, loop);
    lua_pushboolean(L, ok ? 1 : 0);
    // A failed lookup yields nil rather than an empty string. If the call fails without touching
    // loop, the script receives false, nil, false.
    if (ok) LuaInterface::LuaPush(L, name);
    else lua_pushnil(L);
    lua_pushboolean(L, loop ? 1 : 0);
    return 3;
}

// Arguments sit at fixed stack slots: the object at 1, mainName at 2, loop at 3 and the track at
// 4, as a colon call from Lua lays them out.
int Play(lua_State* L) {
    const auto self = Replay(L);
    const std::string mainName = LuaInterface::LuaCheck<std::string>(L, 2);
    // Lua truthiness applies: a missing or nil argument means false, but the number 0 counts as
    // true.
    const bool loop = lua_toboolean(L, 3) != 0;
    // An omitted or nil track becomes 0, while a value that cannot be read as a number raises a
    // Lua error.
    const int track = static_cast<int>(luaL_optinteger(L, 4, 0));
    // Starts at zero because it is pushed even when Play returns false, so the second result is a
    // number in both cases.
    float duration = 0.0f;
    const bool ok = self->Play(mainName, loop, track, duration);
    lua_pushboolean(L, ok ? 1 : 0);
    lua_pushnumber(L, duration);
    return 2;
}

} // namespace

void BindUCReplay(LuaInterface::LuaState& state) {
    using Config = SpineReplay::Config;
    state.BeginModule("UC");
    state.BeginModule("Replay");

    state.BeginClass<SpineReplay, KilnEngine::MonoBehaviour>("SpineReplay");
    Custom<"TryGetCurrentAnimName", &TryGetCurrentAnimName>(state);
    Custom<"Play", &Play>(state);
    Method<"StopEffects", &SpineReplay::StopEffects>(state);
    Property<"Configs", &SpineReplay::Configs, &SpineReplay::set_Configs>(state);
    Property<"SkeletonAnim", &SpineReplay::SkeletonAnim>(state);
    state.EndClass();

    // SpineReplay's class must be closed before its name is opened again as a scope to hold
    // Config.
    BeginNested(state, "SpineReplay");
    state.BeginClass<Config>("Config", LuaInterface::LuaState::kRootClassName);
    Constructor<Config>(state);
    Method<"Replay", &Config::Replay>(state);
    Method<"Stop", &Config::Stop>(state);
    Field<"MainName", &Config::MainName>(state);
    Field<"AnimName", &Config::AnimName>(state);
    Field<"Effects", &Config::Effects>(state);
    Property<"PsEffects", &Config::PsEffects>(state);
    state.EndClass();
    // Closes the nested SpineReplay scope. The next EndModule closes Replay and leaves UC open for
    // Animation.
    state.EndModule();

    state.EndModule();
    state.BeginModule("Animation");
    // The curves themselves cross once the engine's curve type has a Lua class.
    state.BeginClass<UC::Animation::AnimationCurveProxy, KilnEngine::MonoBehaviour>("AnimationCurveProxy");
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
