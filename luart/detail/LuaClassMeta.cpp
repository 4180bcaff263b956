#include "luart/detail/LuaClassMeta.h"

#include "luart/LuaTrampoline.h"

#include <new>

namespace LuaInterface::detail {

namespace {
char s_ClassMetaKey = 0;
char s_FallbackKey = 0;
char s_EventOpKey = 0;
char s_IndexFactoryKey = 0;
char s_EventEditKey = 0;
constexpr const char* kEventObjectName = "LuaInterface.EventObject";

// Instances look up members through a Lua closure: a method of the class
// itself is one rawget the JIT can follow, anything else (getters, the
// base chain) takes the C path below.
const char* const kIndexFactory = R"(
    local rawget = ...
    return function(cls, slow)
        return function(obj, key)
            local v = rawget(cls, key)
            if v ~= nil then return v end
            return slow(obj, key)
        end
    end
)";

// Plain C API only below (no C++ locals), so Lua errors may unwind freely.

// Start of the search: the class table itself, or an instance's class.
int SearchStart(lua_State* L) {
    if (lua_istable(L, 1)) {
        lua_pushvalue(L, 1);
        return 1;
    }
    return lua_getmetatable(L, 1);
}

int ClassIndex(lua_State* L) {
    if (!SearchStart(L)) return 0;
    const bool instance = !lua_istable(L, 1);
    const int start = lua_gettop(L);
    // The walk replaces the table it stands on; the start stays put below
    // it, so a base method found is copied into the class it was reached from.
    lua_pushvalue(L, start);
    bool first = true;
    while (lua_istable(L, -1)) {
        if (instance || !first) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) {
                // A base method is copied into the class it was reached
                // from, so the next lookup finds it at once.
                if (!first && lua_isfunction(L, -1) && lua_type(L, 2) == LUA_TSTRING) {
                    lua_pushvalue(L, 2);
                    lua_pushvalue(L, -2);
                    lua_rawset(L, start);
                }
                return 1;
            }
            lua_pop(L, 1);
        }
        first = false;
        lua_pushstring(L, ".get");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_isfunction(L, -1)) {
                lua_pushvalue(L, 1);
                lua_call(L, 1, 1);
                return 1;
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua_pushstring(L, ".base");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    return 0;
}

// Whether the chain from the table on top has a getter for the key at 2
// (pops the table).
bool HasGetter(lua_State* L) {
    while (lua_istable(L, -1)) {
        lua_pushstring(L, ".get");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            const bool found = lua_isfunction(L, -1);
            lua_pop(L, 2);
            if (found) {
                lua_pop(L, 1);
                return true;
            }
        } else {
            lua_pop(L, 1);
        }
        lua_pushstring(L, ".base");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

int ClassNewIndex(lua_State* L) {
    bool readOnly = false;
    if (SearchStart(L)) {
        const int start = lua_gettop(L);
        while (lua_istable(L, -1)) {
            lua_pushstring(L, ".set");
            lua_rawget(L, -2);
            if (lua_istable(L, -1)) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (lua_isfunction(L, -1)) {
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 3);
                    lua_call(L, 2, 0);
                    return 0;
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            lua_pushstring(L, ".base");
            lua_rawget(L, -2);
            lua_remove(L, -2);
        }
        // The walk replaced the start table as it went: search again.
        lua_settop(L, start - 1);
        readOnly = SearchStart(L) && HasGetter(L);
    }
    lua_pushvalue(L, 2);
    const char* key = lua_tostring(L, -1);
    if (readOnly) return luaL_error(L, "field or property %s is read-only", key ? key : "?");
    return luaL_error(L, "field or property %s does not exist", key ? key : "?");
}

int BoxGc(lua_State* L) {
    if (ObjectBox* box = ToBox(L, 1)) {
        box->~ObjectBox();
        box->Magic = 0;
    }
    return 0;
}

int BoxToStringBody(lua_State* L) {
    ObjectBox* box = ToBox(L, 1);
    // No object at all (nil, or a value that is not one of ours): nil. A
    // destroyed engine object still has its text form, "null".
    if (!box) {
        lua_pushnil(L);
        return 1;
    }
    std::string text;
    if (box->BoxKind == ObjectBox::Kind::Engine) {
        text = box->Engine ? box->Engine->ToString() : std::string("null");
    } else {
        lua_getmetatable(L, 1);
        lua_getfield(L, -1, ".name");
        const char* name = lua_tostring(L, -1);
        text = name ? name : "object";
        lua_pop(L, 2);
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Engine objects compare as the engine does: destroyed ones equal each other.
// Program objects have one userdata each, so identity is their equality.
int BoxEq(lua_State* L) {
    ObjectBox* a = ToBox(L, 1);
    ObjectBox* b = ToBox(L, 2);
    bool equal = false;
    if (a && b) {
        if (a->BoxKind == ObjectBox::Kind::Engine && b->BoxKind == ObjectBox::Kind::Engine)
            equal = a->Engine == b->Engine;
        else
            equal = a->Owner == b->Owner && a->Raw == b->Raw;
    }
    lua_pushboolean(L, equal ? 1 : 0);
    return 1;
}

// Event property. Reading gives a placeholder; `placeholder + f` and
// `placeholder - f` give an edit, which is the only value the setter takes.
// Placeholder and edit have their own metatables, so neither a plain table
// nor an edit can pass for the other.
void PushMeta(lua_State* L, char* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

bool HasMeta(lua_State* L, int idx, char* key) {
    if (!lua_istable(L, idx) || !lua_getmetatable(L, idx)) return false;
    PushMeta(L, key);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

int PushEventEdit(lua_State* L, const char* op, int funcIdx) {
    lua_createtable(L, 0, 2);
    lua_pushstring(L, op);
    lua_setfield(L, -2, "op");
    lua_pushvalue(L, funcIdx);
    lua_setfield(L, -2, "func");
    PushMeta(L, &s_EventEditKey);
    lua_setmetatable(L, -2);
    return 1;
}

// `+` may have the placeholder on either side.
int EventOpAdd(lua_State* L) { return PushEventEdit(L, "+", HasMeta(L, 1, &s_EventOpKey) ? 2 : 1); }

int EventOpSub(lua_State* L) {
    if (!HasMeta(L, 1, &s_EventOpKey)) return luaL_error(L, "an event can only be on the left hand side of -");
    return PushEventEdit(L, "-", 2);
}

int EventGet(lua_State* L) {
    lua_newtable(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setfield(L, -2, "name");
    PushMeta(L, &s_EventOpKey);
    lua_setmetatable(L, -2);
    return 1;
}

// Upvalues: full event name, class full name, add, remove.
int EventSet(lua_State* L) {
    if (HasMeta(L, 2, &s_EventEditKey)) {
        lua_getfield(L, 2, "op");
        const bool add = lua_tostring(L, -1) && lua_tostring(L, -1)[0] == '+';
        lua_pop(L, 1);
        lua_pushvalue(L, lua_upvalueindex(add ? 3 : 4));
        lua_pushvalue(L, 1);
        lua_getfield(L, 2, "func");
        lua_call(L, 2, 0);
        return 0;
    }
    // An object of ours that is no event edit: the platform's cast error.
    if (ToBox(L, 2)) {
        lua_getmetatable(L, 2);
        lua_getfield(L, -1, ".name");
        const char* name = lua_tostring(L, -1);
        return luaL_error(L, "Unable to cast object of type '%s' to type '%s'.", name ? name : "object",
                          kEventObjectName);
    }
    return luaL_error(L,
                      "The event '%s' can only appear on the left hand side of += or -= when used outside of the "
                      "type '%s'",
                      lua_tostring(L, lua_upvalueindex(1)), lua_tostring(L, lua_upvalueindex(2)));
}

int ConstantGetter(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// The closure factory, built once the base library gives us rawget; false
// (nothing pushed) before that, and classes keep the C lookup.
bool PushIndexFactory(lua_State* L) {
    lua_pushlightuserdata(L, &s_IndexFactoryKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    lua_getfield(L, LUA_GLOBALSINDEX, "rawget");
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    luaL_loadstring(L, kIndexFactory);
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    lua_pushlightuserdata(L, &s_IndexFactoryKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

void SetMetamethods(lua_State* L) {
    lua_pushcfunction(L, ClassIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, ClassNewIndex);
    lua_setfield(L, -2, "__newindex");
}
} // namespace

void InstallClassMeta(lua_State* L) {
    lua_pushlightuserdata(L, &s_ClassMetaKey);
    lua_newtable(L);
    SetMetamethods(L);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &s_EventOpKey);
    lua_newtable(L);
    lua_pushcfunction(L, EventOpAdd);
    lua_setfield(L, -2, "__add");
    lua_pushcfunction(L, EventOpSub);
    lua_setfield(L, -2, "__sub");
    lua_pushstring(L, kEventObjectName);
    lua_setfield(L, -2, ".name");
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &s_EventEditKey);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // Engine objects of unregistered classes land here too: keep their equality.
    lua_pushlightuserdata(L, &s_FallbackKey);
    PushNewClassTable(L, "object", 0, ClassTableKind::EngineClass);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushNewClassTable(lua_State* L, const std::string& fullName, int baseIdx, ClassTableKind kind) {
    if (baseIdx != 0) baseIdx = LuaAbsIndex(L, baseIdx);
    lua_newtable(L);
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_setfield(L, -2, ".name");
    if (baseIdx != 0) {
        lua_pushvalue(L, baseIdx);
        lua_setfield(L, -2, ".base");
    }
    lua_newtable(L);
    lua_setfield(L, -2, ".get");
    lua_newtable(L);
    lua_setfield(L, -2, ".set");
    if (kind != ClassTableKind::StaticLib) {
        lua_pushboolean(L, 1);
        lua_setfield(L, -2, ".box");
        SetMetamethods(L);
        const int cls = lua_gettop(L);
        if (PushIndexFactory(L)) {
            lua_pushvalue(L, cls);
            lua_pushcfunction(L, ClassIndex);
            lua_call(L, 2, 1);
            lua_setfield(L, cls, "__index");
        }
        lua_pushcfunction(L, BoxGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, LuaGuard<BoxToStringBody>);
        lua_setfield(L, -2, "__tostring");
        if (kind == ClassTableKind::EngineClass) {
            lua_pushcfunction(L, BoxEq);
            lua_setfield(L, -2, "__eq");
        }
    }
    lua_pushlightuserdata(L, &s_ClassMetaKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_setmetatable(L, -2);
}

void MarkInstanceAccessors(lua_State* L, int idx) {
    idx = LuaAbsIndex(L, idx);
    lua_pushstring(L, ".instvars");
    lua_pushboolean(L, 1);
    lua_rawset(L, idx);
}

void FinishClassTable(lua_State* L, int idx) {
    idx = LuaAbsIndex(L, idx);
    lua_pushvalue(L, idx);
    bool needsInstance = false;
    while (lua_istable(L, -1) && !needsInstance) {
        lua_pushstring(L, ".instvars");
        lua_rawget(L, -2);
        needsInstance = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        lua_pushstring(L, ".base");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    if (needsInstance) return;
    // Misses fall to the class table's own metatable: base chain, statics.
    lua_pushstring(L, "__index");
    lua_pushvalue(L, idx);
    lua_rawset(L, idx);
}

void PushFallbackClass(lua_State* L) {
    lua_pushlightuserdata(L, &s_FallbackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

ObjectBox* ToBox(lua_State* L, int idx) {
    // Two API calls on the hot path: light userdata has length 0.
    void* data = lua_touserdata(L, idx);
    if (!data || lua_objlen(L, idx) != sizeof(ObjectBox)) return nullptr;
    auto* box = static_cast<ObjectBox*>(data);
    // A finalised box has its magic cleared, so it never reads as live.
    return box->Magic == ObjectBox::kMagic ? box : nullptr;
}

ObjectBox* NewBox(lua_State* L, int classIdx) {
    classIdx = LuaAbsIndex(L, classIdx);
    void* memory = lua_newuserdata(L, sizeof(ObjectBox));
    ObjectBox* box = new (memory) ObjectBox();
    lua_pushvalue(L, classIdx);
    lua_setmetatable(L, -2);
    return box;
}

void PushEventAccessors(lua_State* L, const std::string& classFullName, const std::string& eventName,
                        lua_CFunction add, lua_CFunction remove) {
    const std::string& className = classFullName;
    const std::string fullName = className + "." + eventName;
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_pushcclosure(L, EventGet, 1);
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_pushlstring(L, className.data(), className.size());
    lua_pushcfunction(L, add);
    lua_pushcfunction(L, remove);
    lua_pushcclosure(L, EventSet, 4);
}

void PushConstantGetter(lua_State* L) { lua_pushcclosure(L, ConstantGetter, 1); }

void RawSetFunction(lua_State* L, int tableIdx, const char* name, lua_CFunction f) {
    tableIdx = LuaAbsIndex(L, tableIdx);
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_rawset(L, tableIdx);
}

} // namespace LuaInterface::detail
