// The UI components of the global module: UIDynamicColor (ResetColors,
// AddColor with four floats, AddColor32, SetVerticesDirty, Speed; the
// colour-value AddColor stays unexported) and UIGradient (SetColor1,
// SetColor2 and its settings).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/gradient/UIDynamicColor.h"
#include "ui/gradient/UIGradient.h"

#include "kiln/engine/MonoBehaviour.h"

namespace LuaFramework::Bindings {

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

    state.BeginClass<UIGradient, KilnEngine::MonoBehaviour>("UIGradient");
    Method<"SetColor1", &UIGradient::SetColor1>(state);
    Method<"SetColor2", &UIGradient::SetColor2>(state);
    Field<"m_color1", &UIGradient::m_color1>(state);
    Field<"m_color2", &UIGradient::m_color2>(state);
    Field<"m_angle", &UIGradient::m_angle>(state);
    Field<"m_ignoreRatio", &UIGradient::m_ignoreRatio>(state);
    Field<"gradientIntensity", &UIGradient::gradientIntensity>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
