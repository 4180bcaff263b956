/*
 * Builds enum types for Lua as tables that double as the metatable of their boxed values.
 * PushNewEnumTable creates the table, AddEnumValue fills it, and boxes come from PushEnumBox,
 * which reuses a live box of the same value. A box is recognised by the raw .enum mark in its
 * metatable, and its enum by that metatable's identity. Member reads go through a second
 * metatable, shared by the enum tables of one Lua state.
 */
#include "luart/detail/LuaEnum.h"

#include "luart/LuaNumber.h"
#include "luart/LuaStack.h"
#include "luart/LuaTrampoline.h"

namespace LuaInterface::detail {

namespace {
// Plain data, so no __gc is needed. The enum type is not stored here; the metatable alone tells
// it.
struct EnumBox {
    int64_t Value;
};

// Only the address is used, as a registry key that cannot clash with string keys.
char s_EnumTableMetaKey = 0;

// The enum table itself: members live in ".values", so every assignment
// reaches __newindex and fails (members are read-only).
int EnumTableIndex(lua_State* L) {
    // Raw access, since a normal lookup of a missing key would call this function again.
    lua_pushstring(L, ".values");
    lua_rawget(L, 1);
    if (!lua_istable(L, -1)) return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

int EnumTableNewIndex(lua_State* L) {
    lua_pushstring(L, ".values");
    lua_rawget(L, 1);
    bool member = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        member = !lua_isnil(L, -1);
    }
    // lua_tostring turns a number key into a string in place, so it gets a copy. A key that is
    // neither, such as true, gives null and prints as ?.
    lua_pushvalue(L, 2);
    const char* key = lua_tostring(L, -1);
    if (member) return luaL_error(L, "field or property %s is read-only", key ? key : "?");
    return luaL_error(L, "field or property %s does not exist", key ? key : "?");
}

// Leaves the metatable on the stack: built on the first call for a Lua state, later fetched from
// the registry.
void PushEnumTableMeta(lua_State* L) {
    lua_pushlightuserdata(L, &s_EnumTableMetaKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, EnumTableIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, EnumTableNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushlightuserdata(L, &s_EnumTableMetaKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// idx must not be relative to the top, because the push below would make it mean another slot.
bool IsEnumTable(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) return false;
    lua_pushstring(L, ".enum");
    lua_rawget(L, idx);
    const bool isEnum = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return isEnum;
}

EnumBox* ToEnumBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    // lua_gettop gives the absolute index IsEnumTable needs. idx itself may be negative, as it is
    // read again only after the pop.
    const bool isEnum = IsEnumTable(L, lua_gettop(L));
    lua_pop(L, 1);
    return isEnum ? static_cast<EnumBox*>(lua_touserdata(L, idx)) : nullptr;
}

int EnumIndex(lua_State* L) {
    EnumBox* box = ToEnumBox(L, 1);
    if (box && lua_type(L, 2) == LUA_TSTRING) {
        const char* key = lua_tostring(L, 2);
        if (std::string_view(key) == "value") {
            lua_pushnumber(L, static_cast<double>(box->Value));
            return 1;
        }
    }
    // Other keys are looked up raw in the enum table: ToInt is found, while a member name such as
    // Red gives nil, because members sit in .values.
    lua_getmetatable(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

int EnumToInt(lua_State* L) {
    EnumBox* box = ToEnumBox(L, 1);
    if (!box) ThrowTypeError(L, 1, "enum");
    lua_pushnumber(L, static_cast<double>(box->Value));
    return 1;
}

int EnumToString(lua_State* L) {
    EnumBox* box = ToEnumBox(L, 1);
    if (!box) return 0;
    lua_getmetatable(L, 1);
    lua_getfield(L, -1, ".names");
    lua_pushnumber(L, static_cast<double>(box->Value));
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TSTRING) return 1;
    lua_pop(L, 1);
    // Unnamed values print as their number, as a string.
    lua_pushnumber(L, static_cast<double>(box->Value));
    lua_tostring(L, -1);
    return 1;
}

// Equal numbers are not enough: value 1 of two different enums compares unequal, because their
// metatables differ.
int EnumEq(lua_State* L) {
    EnumBox* a = ToEnumBox(L, 1);
    EnumBox* b = ToEnumBox(L, 2);
    bool equal = a && b && a->Value == b->Value;
    if (equal) {
        lua_getmetatable(L, 1);
        lua_getmetatable(L, 2);
        equal = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
    }
    lua_pushboolean(L, equal ? 1 : 0);
    return 1;
}

// Upvalue 1: the enum table.
int IntToEnum(lua_State* L) {
    const double number = CheckNumber(L, 1);
    PushEnumBox(L, lua_upvalueindex(1), LuaToInt32(number));
    return 1;
}
} // namespace

void PushNewEnumTable(lua_State* L, const std::string& fullName) {
    lua_newtable(L);
    const int table = lua_gettop(L);
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_setfield(L, table, ".name");
    lua_pushboolean(L, 1);
    lua_setfield(L, table, ".enum");
    lua_newtable(L);
    lua_setfield(L, table, ".names");
    lua_newtable(L);
    lua_setfield(L, table, ".values");
    // Weak values: an unnamed box can be collected once nothing else refers to it, and its cache
    // entry goes with it.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, table, ".cache");
    lua_pushcfunction(L, EnumIndex);
    lua_setfield(L, table, "__index");
    lua_pushcfunction(L, EnumToString);
    lua_setfield(L, table, "__tostring");
    lua_pushcfunction(L, EnumEq);
    lua_setfield(L, table, "__eq");
    lua_pushcfunction(L, LuaGuard<EnumToInt>);
    lua_setfield(L, table, "ToInt");
    lua_pushvalue(L, table);
    lua_pushcclosure(L, LuaGuard<IntToEnum>, 1);
    lua_setfield(L, table, "IntToEnum");
    // Must come last: once this metatable is set, __newindex refuses the new keys that the
    // lua_setfield calls above add.
    PushEnumTableMeta(L);
    lua_setmetatable(L, table);
}

// Two names may share a value: after Red = 1 and Crimson = 1 both give the same box, but tostring
// gives Crimson, because the later name overwrites the entry in .names.
void AddEnumValue(lua_State* L, int enumIdx, const std::string& name, int64_t value) {
    enumIdx = LuaAbsIndex(L, enumIdx);
    lua_getfield(L, enumIdx, ".names");
    lua_pushnumber(L, static_cast<double>(value));
    lua_pushlstring(L, name.data(), name.size());
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_getfield(L, enumIdx, ".values");
    lua_pushlstring(L, name.data(), name.size());
    PushEnumBox(L, enumIdx, value);
    lua_rawset(L, -3); // kept strongly: named values never die
    lua_pop(L, 1);
}

void PushEnumBox(lua_State* L, int enumIdx, int64_t value) {
    enumIdx = LuaAbsIndex(L, enumIdx);
    lua_getfield(L, enumIdx, ".cache");
    lua_pushnumber(L, static_cast<double>(value));
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    static_cast<EnumBox*>(lua_newuserdata(L, sizeof(EnumBox)))->Value = value;
    lua_pushvalue(L, enumIdx);
    lua_setmetatable(L, -2);
    lua_pushnumber(L, static_cast<double>(value));
    lua_pushvalue(L, -2);
    // The stack holds cache, box, key, box, so the cache is at -4. Removing it afterwards leaves
    // just the box.
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

// value is written only on success; a box of another enum returns false and leaves it alone.
bool TryEnumValue(lua_State* L, int idx, int enumIdx, int64_t& value) {
    enumIdx = LuaAbsIndex(L, enumIdx);
    EnumBox* box = ToEnumBox(L, idx);
    if (!box) return false;
    lua_getmetatable(L, idx);
    const bool same = lua_rawequal(L, -1, enumIdx) != 0;
    lua_pop(L, 1);
    if (same) value = box->Value;
    return same;
}

bool IsEnumBox(lua_State* L, int idx, std::string* enumName) {
    if (!ToEnumBox(L, idx)) return false;
    if (enumName) {
        lua_getmetatable(L, idx);
        lua_getfield(L, -1, ".name");
        const char* name = lua_tostring(L, -1);
        *enumName = name ? name : "enum";
        // Popped only after the copy, since the stack keeps the Lua string behind name alive.
        lua_pop(L, 2);
    }
    return true;
}

} // namespace LuaInterface::detail
