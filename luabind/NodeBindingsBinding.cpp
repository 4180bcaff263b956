// Node bindings, tips and the guide lookup: PrefabDesigner in the global
// module (RebuildRuntime, GetGameObject, GetTransform, GetPrefab,
// InstantiatePrefab, BindedObjects, dependPrefabs, SkipChildDesigner),
// UC.TipsAdaptor (Show), and Newbie.NewbieGuideFindNode (TryFindNode,
// RemoveFindNodeTask), opened by its preload entry.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/nodes/NewbieGuideFindNode.h"
#include "ui/nodes/PrefabDesigner.h"
#include "ui/nodes/TipsAdaptor.h"

#include "kiln/engine/MonoBehaviour.h"

#include "luart/LuaTrampoline.h"

#include <string>

namespace LuaFramework::Bindings {

namespace {
using Designer = KilnEngine::Ref<PrefabDesigner>;

// Turns an empty reference into an exception before it is dereferenced. The wrappers below all go
// through it, so a script that calls on a destroyed designer gets this message. The result is a
// plain reference that keeps nothing alive; use it at once and do not store it.
const PrefabDesigner& Live(const Designer& designer) {
    if (!designer) throw System::NullReferenceException("PrefabDesigner: no object (nil or destroyed)");
    return *designer;
}
// A free function with the designer as first parameter works as a method in Lua, because
// obj:GetGameObject(name) passes obj as argument 1.
KilnEngine::Ref<KilnEngine::SceneObject> GetGameObject(Designer designer, std::string name) {
    return Live(designer).GetGameObject(name);
}
KilnEngine::Ref<KilnEngine::Transform> GetTransform(Designer designer, std::string name) {
    return Live(designer).GetTransform(name);
}
KilnEngine::Ref<KilnEngine::Prefab> GetPrefab(Designer designer, std::string name) {
    return Live(designer).GetPrefab(name);
}
// Only the designer is checked here; parent is handed on as it came.
KilnEngine::Ref<KilnEngine::SceneObject> InstantiatePrefab(Designer designer, std::string name,
                                                           KilnEngine::Ref<KilnEngine::Transform> parent) {
    return Live(designer).InstantiatePrefab(name, parent);
}

// Runs when the preload entry is opened, after BindNodeBindings has closed its modules, so it has
// to open and close Newbie itself.
int OpenNewbieGuideFindNode(lua_State* L) {
    using Newbie::NewbieGuideFindNode;
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    state.BeginModule("Newbie");
    state.BeginClass<NewbieGuideFindNode, KilnEngine::MonoBehaviour>("NewbieGuideFindNode");
    Method<"TryFindNode", &NewbieGuideFindNode::TryFindNode>(state);
    Method<"RemoveFindNodeTask", &NewbieGuideFindNode::RemoveFindNodeTask>(state);
    state.EndClass();
    state.EndModule();
    return 0;
}
} // namespace

void BindNodeBindings(LuaInterface::LuaState& state) {
    state.BeginModule("");
    state.BeginClass<PrefabDesigner, KilnEngine::MonoBehaviour>("PrefabDesigner");
    Method<"RebuildRuntime", &PrefabDesigner::RebuildRuntime>(state);
    // These four are bound with Function because they are the wrappers above and not members; the
    // designer arrives as their first argument.
    Function<"GetGameObject", &GetGameObject>(state);
    Function<"GetTransform", &GetTransform>(state);
    Function<"GetPrefab", &GetPrefab>(state);
    Function<"InstantiatePrefab", &InstantiatePrefab>(state);
    Field<"BindedObjects", &PrefabDesigner::BindedObjects>(state);
    Field<"dependPrefabs", &PrefabDesigner::dependPrefabs>(state);
    Field<"SkipChildDesigner", &PrefabDesigner::SkipChildDesigner>(state);
    state.EndClass();
    state.EndModule();

    // The previous module is already closed at this point; otherwise UC would be nested inside it.
    state.BeginModule("UC");
    state.BeginClass<UC::TipsAdaptor, KilnEngine::MonoBehaviour>("TipsAdaptor");
    Method<"Show", &UC::TipsAdaptor::Show>(state);
    state.EndClass();
    state.EndModule();

    // Only records the opener under this name. The class itself is registered when the opener
    // runs.
    state.AddPreLoad<Newbie::NewbieGuideFindNode>("Newbie.NewbieGuideFindNode",
                                                  LuaInterface::LuaGuard<&OpenNewbieGuideFindNode>);
}

} // namespace LuaFramework::Bindings
