// The UI operations scripts call on scene objects, added to
// KilnEngine.SceneObject: SetGray(isGray, forceRefresh), SetLayerRecursive
// and SetLayerAll (layer).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/gray/UIGray.h"
#include "ui/sorting/SceneObjectLayers.h"

#include "kiln/engine/SceneObject.h"

namespace LuaFramework::Bindings {

namespace {
void SetGray(KilnEngine::Ref<KilnEngine::SceneObject> obj, bool isGray, bool forceRefresh) {
    if (!obj) throw System::NullReferenceException("KilnEngine.SceneObject: no object (nil or destroyed)");
    UC::UIGray::SetGray(obj, isGray, forceRefresh);
}
} // namespace

void BindSceneObjectUI(LuaInterface::LuaState& state) {
    state.ExtendClass<KilnEngine::SceneObject>();
    Function<"SetGray", &SetGray>(state);
    Function<"SetLayerRecursive", &GameKits::SetLayerRecursive>(state);
    Function<"SetLayerAll", &GameKits::SetLayerAll>(state);
    state.EndExtendClass();
}

} // namespace LuaFramework::Bindings
