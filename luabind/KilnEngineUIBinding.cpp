// KilnEngine.UI as scripts see it: VertexHelper (New, currentVertCount,
// currentIndexCount, Clear, Dispose), the helper the mesh effects'
// ModifyMesh takes.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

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
    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
