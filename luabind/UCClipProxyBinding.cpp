// UC.UI_.ClipProxy: Cull, SetClipRect, MaskableList, onCull, onSetClipRect.
// Rectangles cross as tables {x, y, width, height}; the two events are
// handed over as objects (UC.UI_.ClipProxy.ClippableEvent) whose listeners
// scripts clear with RemoveAllListeners.

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/mask/ClipProxy.h"

#include "kiln/engine/MonoBehaviour.h"

namespace LuaFramework::Bindings {

namespace {
using UC::UI_::ClipProxy;

// Requires a table, but not a complete one: a field that is missing or nil counts as 0. For
// example {x = 10, width = 200} becomes x 10, y 0, width 200, height 0. A field that is neither a
// number nor convertible to one raises a Lua error.
KilnEngine::Rect RectArg(lua_State* L, int idx) {
    luaL_checktype(L, idx, LUA_TTABLE);
    KilnEngine::Rect rect;
    // The two arrays are paired by index, so their order has to stay the same.
    float* fields[] = {&rect.x, &rect.y, &rect.width, &rect.height};
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, idx, names[i]);
        *fields[i] = static_cast<float>(luaL_optnumber(L, -1, 0));
        // Pops the field just read, so each pass starts from the same stack height.
        lua_pop(L, 1);
    }
    return rect;
}

KilnEngine::Ref<ClipProxy> Self(lua_State* L) {
    const KilnEngine::Ref<ClipProxy> self = LuaInterface::LuaCheck<KilnEngine::Ref<ClipProxy>>(L, 1);
    if (!self) throw System::NullReferenceException("UC.UI_.ClipProxy: no object (nil or destroyed)");
    return self;
}

int Cull(lua_State* L) {
    // Self runs before the arguments are evaluated, so a missing object is reported ahead of a bad
    // rectangle. An omitted third argument reads as false.
    Self(L)->Cull(RectArg(L, 2), lua_toboolean(L, 3) != 0);
    return 0;
}
int SetClipRect(lua_State* L) {
    Self(L)->SetClipRect(RectArg(L, 2), lua_toboolean(L, 3) != 0);
    return 0;
}
int GetMaskableList(lua_State* L) {
    const KilnEngine::Ref<ClipProxy> self = Self(L);
    // A new table is filled on each read, sized in advance for the list. Adding to it or removing
    // from it in a script leaves the proxy's own list unchanged.
    lua_createtable(L, static_cast<int>(self->MaskableList.size()), 0);
    // Lua arrays start at 1, so three graphics get the keys 1, 2 and 3.
    int i = 1;
    for (const auto& graphic : self->MaskableList) {
        LuaInterface::LuaPush(L, graphic);
        lua_rawseti(L, -2, i++);
    }
    return 1;
}
} // namespace

void BindUCClipProxy(LuaInterface::LuaState& state) {
    state.BeginModule("UC");
    state.BeginModule("UI_");
    state.BeginClass<ClipProxy, KilnEngine::MonoBehaviour>("ClipProxy");
    Custom<"Cull", &Cull>(state);
    Custom<"SetClipRect", &SetClipRect>(state);
    // The nullptr stands in the setter's place: the list can be read but not assigned.
    state.RegVar("MaskableList", LuaInterface::LuaMember<&GetMaskableList>, nullptr);
    Property<"onCull", &ClipProxy::onCull, &ClipProxy::set_onCull>(state);
    Property<"onSetClipRect", &ClipProxy::onSetClipRect, &ClipProxy::set_onSetClipRect>(state);
    state.EndClass();
    // Reopens ClipProxy as a scope, so the event class becomes UC.UI_.ClipProxy.ClippableEvent.
    BeginNested(state, "ClipProxy");
    state.BeginClass<ClipProxy::ClippableEvent>("ClippableEvent", LuaInterface::LuaState::kRootClassName);
    Method<"RemoveAllListeners", &ClipProxy::ClippableEvent::RemoveAllListeners>(state);
    state.EndClass();
    state.EndModule();
    state.EndModule();
    state.EndModule();
}

} // namespace LuaFramework::Bindings
