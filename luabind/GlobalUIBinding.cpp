// The UI components of the global module: UIDynamicColor (ResetColors,
// AddColor with four floats, AddColor32, SetVerticesDirty, Speed; the
// colour-value AddColor stays unexported) and UIGradient (SetColor1,
// SetColor2 and its settings), the latter registered on first use through
// its preload entry "UIGradient".

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/gradient/UIDynamicColor.h"
#include "ui/gradient/UIGradient.h"

#include "kiln/engine/MonoBehaviour.h"

namespace LuaFramework::Bindings {

namespace {

void GradientMembers(LuaInterface::LuaState& state) {
    state.BeginClass<UIGradient, KilnEngine::MonoBehaviour>("UIGradient");
    Method<"SetColor1", &UIGradient::SetColor1>(state);
    Method<"SetColor2", &UIGradient::SetColor2>(state);
    Field<"m_color1", &UIGradient::m_color1>(state);
    Field<"m_color2", &UIGradient::m_color2>(state);
    Field<"m_angle", &UIGradient::m_angle>(state);
    Field<"m_ignoreRatio", &UIGradient::m_ignoreRatio>(state);
    Field<"gradientIntensity", &UIGradient::gradientIntensity>(state);
    state.EndClass();
}

// The global table is the entry's pre-module.
int OpenGradient(lua_State* L) {
    LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
    state->BeginModule("");
    GradientMembers(*state);
    state->EndModule();
    return 0;
}

} // namespace

void BindGlobalUI(LuaInterface::LuaState& state) {
    state.BeginModule("");

    using Floats = void (UIDynamicColor::*)(float, float, float, float);
    state.BeginClass<UIDynamicColor, KilnEngine::MonoBehaviour>("UIDynamicColor");
    Method<"ResetColors", &UIDynamicColor::ResetColors>(state);
    Method<"AddColor", static_cast<Floats>(&UIDynamicColor::AddColor)>(state);
    Method<"AddColor32", &UIDynamicColor::AddColor32>(state);
    Method<"SetVerticesDirty", &UIDynamicColor::SetVerticesDirty>(state);
    Field<"Speed", &UIDynamicColor::Speed>(state);
    state.EndClass();

    state.AddPreLoad<UIGradient>("UIGradient", LuaInterface::LuaGuard<OpenGradient>);
    state.EndModule();
}

} // namespace LuaFramework::Bindings
