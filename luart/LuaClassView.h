#pragma once
// Helpers for a class's registration: several functions at once (the
// extension methods a class takes from its extension classes are plain
// functions of the class it extends) and `__tostring` from the object's own
// text form.

#include "luart/LuaMemberGuard.h"
#include "luart/LuaState.h"
#include "luart/LuaStack.h"

#include <initializer_list>
#include <string>

namespace LuaInterface {

struct LuaMemberEntry {
    const char* Name;
    lua_CFunction Function;
};

// RegFunction for each entry, into the table open for registration.
inline void RegFunctions(LuaState& state, std::initializer_list<LuaMemberEntry> members) {
    for (const LuaMemberEntry& member : members) state.RegFunction(member.Name, member.Function);
}

// `__tostring` body for a program class with ToString(): nil when the
// argument holds no object.
template <class T>
int LuaToString(lua_State* L) {
    T* object = LuaCheckObject<T>(L, 1);
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    LuaPush(L, std::string(object->ToString()));
    return 1;
}

// Registers LuaToString<T> as the open class's `__tostring`.
template <class T>
void RegToString(LuaState& state) {
    state.RegFunction("__tostring", LuaMember<LuaToString<T>>);
}

} // namespace LuaInterface
