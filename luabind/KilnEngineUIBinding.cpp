// KilnEngine.UI as scripts see it: VertexHelper (New, currentVertCount,
// currentIndexCount, Clear, Dispose), the helper the mesh effects'
// ModifyMesh takes; ScrollRect (horizontal, vertical, inertia, both
// normalized positions, StopMovement), the base of the scroll components.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ui/ScrollRect.h"
#include "kiln/engine/ui/VertexHelper.h"

namespace LuaFramework::Bindings {

void BindKilnEngineUI(LuaInterface::LuaState& state) {
    using KilnEngine::UI::VertexHelper;
    state.BeginModule("KilnEngine");
    state.BeginModule("UI");
    state.BeginClass<VertexHelper>("VertexHelper", LuaInterface::LuaState::kRootClassName);
    Constructor<VertexHelper>(state);
    Property<"currentVertCount", &VertexHelper::currentVertCount>(state);
    Property<"currentIndexCount", &VertexHelper::currentIndexCount>(state);
    Method<"Clear", &VertexHelper::Clear>(state);
    Method<"Dispose", &VertexHelper::Dispose>(state);
    state.EndClass();

    using KilnEngine::UI::ScrollRect;
    state.BeginClass<ScrollRect, KilnEngine::MonoBehaviour>("ScrollRect");
    Property<"horizontal", &ScrollRect::horizontal, &ScrollRect::set_horizontal>(state);
    Property<"vertical", &ScrollRect::vertical, &ScrollRect::set_vertical>(state);
    Property<"inertia", &ScrollRect::inertia, &ScrollRect::set_inertia>(state);
    Property<"horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
             &ScrollRect::set_horizontalNormalizedPosition>(state);
    Property<"verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
             &ScrollRect::set_verticalNormalizedPosition>(state);
    Method<"StopMovement", &ScrollRect::StopMovement>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
