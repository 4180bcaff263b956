// SceneRoot, a static library of the global module: its six roots (read)
// and the caches _worldRoot, _uiCamera, _sceneCamera and _poolRoot (read and
// write).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "foundation/ui/SceneRoot.h"

namespace LuaFramework::Bindings {

namespace {
using KilnEngine::Camera;
using KilnEngine::Ref;
using KilnEngine::Transform;

// SceneRoot::_worldRoot() can be assigned through, so one accessor serves reading and writing in
// C++. StaticProperty takes the getter and the setter as two functions, hence these pairs. The
// getter returns the Ref by value, so a script changes which object the cache names through the
// setter alone.
Ref<Transform> WorldRootCache() { return SceneRoot::_worldRoot(); }
void SetWorldRootCache(Ref<Transform> value) { SceneRoot::_worldRoot() = value; }
Ref<Camera> UICameraCache() { return SceneRoot::_uiCamera(); }
void SetUICameraCache(Ref<Camera> value) { SceneRoot::_uiCamera() = value; }
Ref<Camera> SceneCameraCache() { return SceneRoot::_sceneCamera(); }
void SetSceneCameraCache(Ref<Camera> value) { SceneRoot::_sceneCamera() = value; }
Ref<Transform> PoolRootCache() { return SceneRoot::_poolRoot(); }
void SetPoolRootCache(Ref<Transform> value) { SceneRoot::_poolRoot() = value; }
} // namespace

void BindSceneRoot(LuaInterface::LuaState& state) {
    state.BeginModule("");
    state.BeginStaticLibs("SceneRoot");
    // The six roots are registered with a getter and no setter.
    StaticProperty<"CanvasRoot", &SceneRoot::CanvasRoot>(state);
    StaticProperty<"rootScaler", &SceneRoot::rootScaler>(state);
    StaticProperty<"WorldRoot", &SceneRoot::WorldRoot>(state);
    StaticProperty<"UICamera", &SceneRoot::UICamera>(state);
    StaticProperty<"SceneCamera", &SceneRoot::SceneCamera>(state);
    StaticProperty<"PoolRoot", &SceneRoot::PoolRoot>(state);
    // WorldRoot and _worldRoot are separate entries: the first calls SceneRoot::WorldRoot, the
    // second reads or writes the stored Ref directly, without going through that function.
    StaticProperty<"_worldRoot", &WorldRootCache, &SetWorldRootCache>(state);
    StaticProperty<"_uiCamera", &UICameraCache, &SetUICameraCache>(state);
    StaticProperty<"_sceneCamera", &SceneCameraCache, &SetSceneCameraCache>(state);
    StaticProperty<"_poolRoot", &PoolRootCache, &SetPoolRootCache>(state);
    state.EndStaticLibs();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
