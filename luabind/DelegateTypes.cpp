// The delegate types registered so far, with their Lua names. Each also
// gets a constructor in its module's registration.

#include "luabind/ByteBufferViewStack.h"
#include "luabind/DelegateFactory.h"
#include "luabind/SystemDelegateTypes.h"

#include "startup/assets/AssetsManager.h"

#include "client/capture/ScreenCaptureManager.h"
#include "client/gameserver/OnRecvDelegate.h"

#include "ui/collisionable/LayerCollisionable.h"
#include "ui/collisionable/LayerTriggerable.h"
#include "ui/dropable/Drop.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/events/KilnAction.h"
#include "kiln/engine/math/Vector2.h"

#include <string>

namespace LuaFramework {

// Entries are keyed by C++ type, not by name. Registering a type again replaces its entry and Lua
// name, while two types may share one name.
void RegisterDelegateTypes() {
    // D appears nowhere in the lambda's parameters, so it cannot be deduced; the iterator supplies
    // it explicitly for each type. The name arrives without its module: Action becomes
    // System.Action.
    Bindings::ForEachSystemDelegateType([]<class D>(const char* name) {
        DelegateFactory::Register<D>(std::string("System.") + name);
    });
    // Lua's string action once more over a nullable text, for the SDK answers
    // whose failure is nil; its constructor is System.Action_string's.
    DelegateFactory::Register<System::Action<std::optional<std::string>>>("System.Action_string");
    DelegateFactory::Register<Assets::AssetsManager::AsyncLoadedDelegate>("Assets.AssetsManager.AsyncLoadedDelegate");
    DelegateFactory::Register<Assets::AssetsManager::AsyncLoadAllDelegate>("Assets.AssetsManager.AsyncLoadAllDelegate");
    // The Lua path has a NetworkManager level that the C++ type lacks. Creation finds entries by
    // type, so the two spellings need not agree.
    DelegateFactory::Register<Manager::OnRecvDelegate>("Manager.NetworkManager.OnRecvDelegate");
    // The screen capture's JPEG bytes (nil when the capture failed).
    DelegateFactory::Register<Manager::ScreenCaptureManager::BytesCallback>("System.Action_byteArray");
    DelegateFactory::Register<KilnEngine::Events::KilnAction_string_string>("KilnEngine.Events.KilnAction_string_string");
    {
        using namespace KilnEngine::Events;
        using KilnEngine::Ref;
        using KilnEngine::SceneObject;
        DelegateFactory::Register<KilnAction<>>("KilnEngine.Events.KilnAction");
        DelegateFactory::Register<KilnAction<float, float>>("KilnEngine.Events.KilnAction_float_float");
        // The name lists the arguments in order, joined by underscores, with the dots inside a
        // type's name turned into underscores too: KilnEngine.SceneObject becomes
        // KilnEngine_SceneObject. The Ref wrapper is left out of the name.
        DelegateFactory::Register<KilnAction<float, float, Ref<SceneObject>>>(
            "KilnEngine.Events.KilnAction_float_float_KilnEngine_SceneObject");
        DelegateFactory::Register<KilnAction<Ref<SceneObject>>>("KilnEngine.Events.KilnAction_KilnEngine_SceneObject");
        // The shared_ptr is part of the key though absent from the name, so a delegate declared
        // over another kind of pointer to the same data would not find this entry.
        DelegateFactory::Register<KilnAction<float, float, std::shared_ptr<KilnEngine::EventSystems::PointerEventData>>>(
            "KilnEngine.Events.KilnAction_float_float_KilnEngine_EventSystems_PointerEventData");
        DelegateFactory::Register<KilnAction<std::string, float>>("KilnEngine.Events.KilnAction_string_float");
        DelegateFactory::Register<KilnAction<Ref<UC::Collisionable::LayerCollisionable>>>(
            "KilnEngine.Events.KilnAction_UC_Collisionable_LayerCollisionable");
        DelegateFactory::Register<KilnAction<Ref<UC::Collisionable::LayerTriggerable>>>(
            "KilnEngine.Events.KilnAction_UC_Collisionable_LayerTriggerable");
        // These two carry the System prefix in full because they are registered directly, outside
        // the loop that adds it.
        DelegateFactory::Register<System::Action<KilnEngine::Vector2>>("System.Action_KilnEngine_Vector2");
        DelegateFactory::Register<System::Action<KilnEngine::Vector2, Ref<UC::Dropable::Drop>>>(
            "System.Action_KilnEngine_Vector2_UC_Dropable_Drop");
    }
}

} // namespace LuaFramework
