#include "startup/lua/binding/LuaDelegateConstructor.h"
#include "startup/lua/binding/ModuleBindings.h"

#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetsManager.h"

#include "luart/LuaArray.h"

#include "kiln/base/Delegate.h"

namespace LuaFramework::Bindings {

void BindSystem(LuaInterface::LuaState& state) {
    state.BeginModule("System");
    RegDelegateConstructor<System::Action<>>(state, "Action");
    RegDelegateConstructor<Assets::AssetItem::Callback>(state, "Action_Assets_AssetItem");
    RegDelegateConstructor<Assets::AssetsManager::TextureCallback>(state, "Action_KilnEngine_Texture2D");
    state.EndModule();
}

} // namespace LuaFramework::Bindings
