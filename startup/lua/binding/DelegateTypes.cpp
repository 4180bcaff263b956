// The delegate types registered so far, with their Lua names. Each also
// gets a constructor in its module's registration.

#include "startup/lua/binding/DelegateFactory.h"

#include "startup/assets/AssetItem.h"
#include "startup/assets/AssetsManager.h"

#include "luart/LuaArray.h"

#include "kiln/base/Delegate.h"

namespace LuaFramework {

void RegisterDelegateTypes() {
    DelegateFactory::Register<System::Action<>>("System.Action");
    DelegateFactory::Register<Assets::AssetItem::Callback>("System.Action_Assets_AssetItem");
    DelegateFactory::Register<Assets::AssetsManager::TextureCallback>("System.Action_KilnEngine_Texture2D");
    DelegateFactory::Register<Assets::AssetsManager::AsyncLoadedDelegate>("Assets.AssetsManager.AsyncLoadedDelegate");
    DelegateFactory::Register<Assets::AssetsManager::AsyncLoadAllDelegate>("Assets.AssetsManager.AsyncLoadAllDelegate");
}

} // namespace LuaFramework
