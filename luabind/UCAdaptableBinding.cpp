// UC.Adaptable as scripts see it: FontAdaptable (Adapt, TitleFont,
// ContentFont), ViewAdaptableBase (Adapt), CameraAdaptable (Adapt,
// GetCameraViewSize, WorldBounds, WorldMaxSize, EnableAdjustMaxSize),
// SafeAreaAdaptable (Adapt, GetNotchHeight, GetTopNotchOffset, adaptType,
// OnAfterAdapted, BackupSafeAreaFunc), and ScreenSizeChangeListener with its
// three static events, opened by its preload entry.
//
// WorldBounds crosses as a table {center = Vector3, extents = Vector3}.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/adaptable/CameraAdaptable.h"
#include "ui/adaptable/FontAdaptable.h"
#include "ui/adaptable/SafeAreaAdaptable.h"
#include "ui/adaptable/ScreenSizeChangeListener.h"
#include "ui/adaptable/ViewAdaptableBase.h"

#include "kiln/engine/MonoBehaviour.h"

#include "luart/LuaTrampoline.h"

#include <optional>

namespace LuaFramework::Bindings {

namespace {

using namespace UC::Adaptable;
using KilnEngine::Ref;

// Adapt(orientation, screenWidth, screenHeight); the orientation may be nil.
void AdaptView(Ref<ViewAdaptableBase> view, std::optional<KilnEngine::ScreenOrientation> orientation, int width,
               int height) {
    // Stops an empty Ref before the call through it below. Being a free function with the object
    // as first parameter, AdaptView can serve both classes that register it.
    if (!view) throw System::NullReferenceException("UC.Adaptable.ViewAdaptableBase: no object (nil or destroyed)");
    view->Adapt(orientation, width, height);
}

// Builds a new table on each read from a local copy of the bounds. A script that changes a field
// of that table does not move the camera's bounds until it assigns the table back to WorldBounds.
int GetWorldBounds(lua_State* L) {
    const Ref<CameraAdaptable> self = LuaInterface::LuaCheck<Ref<CameraAdaptable>>(L, 1);
    if (!self) throw System::NullReferenceException("UC.Adaptable.CameraAdaptable: no object (nil or destroyed)");
    const KilnEngine::Bounds bounds = self->WorldBounds();
    lua_createtable(L, 0, 2);
    // The pushed value lies above the table, so the table is at -2; lua_setfield pops the value
    // and leaves the table on top for the next field and for the return.
    LuaInterface::LuaPush(L, bounds.center);
    lua_setfield(L, -2, "center");
    LuaInterface::LuaPush(L, bounds.extents);
    lua_setfield(L, -2, "extents");
    return 1;
}

int SetWorldBounds(lua_State* L) {
    const Ref<CameraAdaptable> self = LuaInterface::LuaCheck<Ref<CameraAdaptable>>(L, 1);
    if (!self) throw System::NullReferenceException("UC.Adaptable.CameraAdaptable: no object (nil or destroyed)");
    // Checked first, so that a nil or a number is reported as a wrong argument and not as a failed
    // index in lua_getfield.
    luaL_checktype(L, 2, LUA_TTABLE);
    KilnEngine::Bounds bounds;
    lua_getfield(L, 2, "center");
    bounds.center = LuaInterface::LuaCheck<KilnEngine::Vector3>(L, -1);
    // The center value is still on the stack, but index 2 counts from the bottom and still means
    // the table. The two values are popped together below.
    lua_getfield(L, 2, "extents");
    bounds.extents = LuaInterface::LuaCheck<KilnEngine::Vector3>(L, -1);
    lua_pop(L, 2);
    // The object is touched only after both fields have been read, so it receives the two as one
    // Bounds.
    self->set_WorldBounds(bounds);
    return 0;
}

// Body of the preload entry. It opens UC and Adaptable itself and so does not depend on
// BindUCAdaptable still having them open. It returns no Lua value: the class is placed in the
// module.
int OpenScreenSizeChangeListener(lua_State* L) {
    LuaInterface::LuaState& state = *LuaInterface::LuaState::Get(L);
    state.BeginModule("UC");
    state.BeginModule("Adaptable");
    state.BeginClass<ScreenSizeChangeListener, KilnEngine::MonoBehaviour>("ScreenSizeChangeListener");
    Static<"OnScreenResized", &ScreenSizeChangeListener::OnScreenResized>(state);
    Static<"OnOrientationChanged", &ScreenSizeChangeListener::OnOrientationChanged>(state);
    Static<"OnRootCanvasResized", &ScreenSizeChangeListener::OnRootCanvasResized>(state);
    Function<"ForceUpdateSize", &ScreenSizeChangeListener::ForceUpdateSize>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
    return 0;
}

} // namespace

void BindUCAdaptable(LuaInterface::LuaState& state) {
    state.BeginModule("UC");
    state.BeginModule("Adaptable");

    state.BeginClass<FontAdaptable, KilnEngine::MonoBehaviour>("FontAdaptable");
    Method<"Adapt", &FontAdaptable::Adapt>(state);
    StaticProperty<"TitleFont", &FontAdaptable::TitleFont, &FontAdaptable::set_TitleFont>(state);
    StaticProperty<"ContentFont", &FontAdaptable::ContentFont, &FontAdaptable::set_ContentFont>(state);
    state.EndClass();

    state.BeginClass<ViewAdaptableBase, KilnEngine::MonoBehaviour>("ViewAdaptableBase");
    Function<"Adapt", &AdaptView>(state);
    state.EndClass();

    state.BeginClass<CameraAdaptable, ViewAdaptableBase>("CameraAdaptable");
    // Uses the same wrapper as the base class. The object is read as a Ref<ViewAdaptableBase> and
    // the call goes through that type.
    Function<"Adapt", &AdaptView>(state);
    Method<"GetCameraViewSize", &CameraAdaptable::GetCameraViewSize>(state);
    // Registered by hand with raw Lua functions, because the value crosses as a table that they
    // build and take apart.
    state.RegVar("WorldBounds", LuaInterface::LuaMember<&GetWorldBounds>, LuaInterface::LuaMember<&SetWorldBounds>);
    Property<"WorldMaxSize", &CameraAdaptable::WorldMaxSize, &CameraAdaptable::set_WorldMaxSize>(state);
    Property<"EnableAdjustMaxSize", &CameraAdaptable::EnableAdjustMaxSize, &CameraAdaptable::set_EnableAdjustMaxSize>(
        state);
    state.EndClass();

    state.BeginClass<SafeAreaAdaptable, KilnEngine::MonoBehaviour>("SafeAreaAdaptable");
    Method<"Adapt", &SafeAreaAdaptable::Adapt>(state);
    Function<"GetNotchHeight", &SafeAreaAdaptable::GetNotchHeight>(state);
    Function<"GetTopNotchOffset", &SafeAreaAdaptable::GetTopNotchOffset>(state);
    Property<"adaptType", &SafeAreaAdaptable::adaptType, &SafeAreaAdaptable::set_adaptType>(state);
    Field<"OnAfterAdapted", &SafeAreaAdaptable::OnAfterAdapted>(state);
    Static<"BackupSafeAreaFunc", &SafeAreaAdaptable::BackupSafeAreaFunc>(state);
    state.EndClass();

    // This stores the opener under the full dotted name. The class and its events are registered
    // when OpenScreenSizeChangeListener runs, not here.
    state.AddPreLoad<ScreenSizeChangeListener>("UC.Adaptable.ScreenSizeChangeListener",
                                               LuaInterface::LuaGuard<&OpenScreenSizeChangeListener>);

    // The modules close in reverse order: Adaptable first, then UC.
    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
