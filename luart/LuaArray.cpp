/*
 * Lets scripts index a C++ vector through a userdata. PushArrayBox wraps the vector in a box that
 * carries an ArrayOps table, and the metamethods check that box again on entry and reach the
 * elements only through that table, so one metatable per Lua state serves arrays of different
 * element types. The metatable is kept in the registry, while arrays pushed with identity are also
 * entered in the state's object cache. Failures leave the metamethods as C++ exceptions, which is
 * why they are registered through LuaGuard.
 */
#include "luart/LuaArray.h"

#include "luart/LuaState.h"
#include "luart/LuaTrampoline.h"
#include "luart/detail/LuaClassMeta.h"

#include "kiln/base/Exceptions.h"

#include <cmath>
#include <cstring>

namespace LuaInterface::detail {

namespace {
// Only the address matters: as a light userdata it is a registry key that no string or number key
// can equal.
const char s_MetaKey = 0;
constexpr const char* kArrayClassName = "System.Array";
constexpr const char* kLengthKey = "Length";

struct Array {
    ObjectBox* Box;
    const ArrayOps* Ops;
};

Array CheckArray(lua_State* L, int idx) {
    ObjectBox* box = ToBox(L, idx);
    // The tag must be tested before the cast below, because Ops is untyped and other kinds of box
    // may store something else there.
    if (!box || box->OpsFor != ObjectBox::OpsKind::Array) ThrowTypeError(L, idx, "array");
    return {box, static_cast<const ArrayOps*>(box->Ops)};
}

// The element position of key at idx: a number naming an element, 0-based.
size_t CheckIndex(lua_State* L, const Array& array, int idx) {
    // Fractions are cut toward zero before the range test, so 2.9 names element 2 and -0.5 names
    // element 0, while -1 is rejected.
    const double number = std::trunc(lua_tonumber(L, idx));
    const double length = static_cast<double>(array.Ops->Length(array.Box->Raw));
    // Written as a negated conjunction so that NaN, which fails both comparisons, also throws. An
    // empty array rejects every index.
    if (!(number >= 0 && number < length))
        throw System::ArgumentOutOfRangeException("Index was outside the bounds of the array.");
    return static_cast<size_t>(number);
}

int ArrayIndex(lua_State* L) {
    const Array array = CheckArray(L, 1);
    if (lua_type(L, 2) == LUA_TNUMBER) {
        array.Ops->Get(L, array.Box->Raw, CheckIndex(L, array, 2));
        return 1;
    }
    if (lua_type(L, 2) == LUA_TSTRING) {
        if (std::strcmp(lua_tostring(L, 2), kLengthKey) == 0) {
            lua_pushnumber(L, static_cast<double>(array.Ops->Length(array.Box->Raw)));
            return 1;
        }
        // Methods live in the metatable.
        lua_getmetatable(L, 1);
        lua_pushvalue(L, 2);
        // The raw lookup swaps the key copy for the metatable's entry without running any
        // metamethod. An unknown name therefore reads as nil instead of raising an error.
        lua_rawget(L, -2);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

int ArrayNewIndex(lua_State* L) {
    const Array array = CheckArray(L, 1);
    if (lua_type(L, 2) != LUA_TNUMBER) {
        // lua_tostring gives null for keys such as booleans or tables, and the message then shows
        // "?". The key "Length" gets the read-only wording.
        const char* key = lua_tostring(L, 2);
        throw System::InvalidOperationException(std::string("field or property ") + (key ? key : "?") +
                                                (key && std::string(key) == kLengthKey ? " is read-only"
                                                                                        : " does not exist"));
    }
    // The index is validated before Set runs, as Set itself does no range check. The 3 is the
    // stack slot of the assigned value.
    array.Ops->Set(L, array.Box->Raw, CheckIndex(L, array, 2), 3);
    return 0;
}

int ArrayLength(lua_State* L) {
    const Array array = CheckArray(L, 1);
    lua_pushnumber(L, static_cast<double>(array.Ops->Length(array.Box->Raw)));
    return 1;
}

int ArrayToString(lua_State* L) {
    const Array array = CheckArray(L, 1);
    const std::string name = array.Ops->ElementName(L) + "[]";
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int ArrayToTable(lua_State* L) {
    const Array array = CheckArray(L, 1);
    const size_t length = array.Ops->Length(array.Box->Raw);
    lua_createtable(L, static_cast<int>(length), 0);
    for (size_t i = 0; i < length; ++i) {
        array.Ops->Get(L, array.Box->Raw, i);
        // Shifts to Lua's 1-based keys, so element 0 lands at key 1. The call pops the value,
        // leaving the table on top for the next round.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}
} // namespace

void PushArrayMetatable(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&s_MetaKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    // On a hit the table stays on the stack as the result; otherwise the nil is popped and the
    // table is built.
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    PushNewClassTable(L, kArrayClassName, 0);
    RawSetFunction(L, -1, "__index", LuaGuard<ArrayIndex>);
    RawSetFunction(L, -1, "__newindex", LuaGuard<ArrayNewIndex>);
    RawSetFunction(L, -1, "__len", LuaGuard<ArrayLength>);
    RawSetFunction(L, -1, "__tostring", LuaGuard<ArrayToString>);
    RawSetFunction(L, -1, "ToTable", LuaGuard<ArrayToTable>);
    lua_pushlightuserdata(L, const_cast<char*>(&s_MetaKey));
    // lua_rawset pops both key and value, so a copy is stored and the original remains on the
    // stack for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void PushArrayBox(lua_State* L, std::shared_ptr<void> owner, void* raw, const std::type_info& type,
                  const ArrayOps* ops, bool identity) {
    LuaState* state = LuaState::Get(L);
    if (!state) throw System::InvalidOperationException("lua_State not owned by a LuaState");
    if (identity) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, state->ObjectCacheRef());
        lua_pushlightuserdata(L, raw);
        lua_rawget(L, -2);
        // Another object may start at the same address (a struct whose first
        // member is the vector): only an array of this kind is reused.
        if (const ObjectBox* found = ToBox(L, -1); found && found->Ops == ops && found->Raw == raw) {
            // Takes the cache table out from under the found userdata, so exactly one value is
            // left pushed, as on the path that makes a new box.
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 2);
    }
    PushArrayMetatable(L);
    ObjectBox* box = NewBox(L, -1);
    lua_remove(L, -2);
    box->BoxKind = ObjectBox::Kind::Program;
    // The box shares ownership of the vector, which keeps the raw pointer below valid while the
    // box holds it.
    box->Owner = std::move(owner);
    box->Raw = raw;
    box->Type = &type;
    box->OpsFor = ObjectBox::OpsKind::Array;
    box->Ops = ops;
    if (identity) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, state->ObjectCacheRef());
        lua_pushlightuserdata(L, raw);
        // With the key on top and the cache table beneath it, -3 is the new userdata. Storing it
        // replaces whatever was cached under this address.
        lua_pushvalue(L, -3);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
}

bool ArrayTypeNameAt(lua_State* L, int idx, std::string* name) {
    ObjectBox* box = ToBox(L, idx);
    if (!box || box->OpsFor != ObjectBox::OpsKind::Array) return false;
    if (name) *name = static_cast<const ArrayOps*>(box->Ops)->ElementName(L) + "[]";
    return true;
}

std::string ClassNameIn(lua_State* L, const std::type_info& type) {
    LuaState* state = LuaState::Get(L);
    // Without an owning LuaState there are no registered Lua names to consult, so the readable C++
    // type name is used.
    return state ? state->ClassNameOf(type) : KilnEngine::detail::ReadableTypeNameOf(type);
}

} // namespace LuaInterface::detail
