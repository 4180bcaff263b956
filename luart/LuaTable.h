#pragma once
// LuaTable: a handle of a Lua table with typed field access.

#include "luart/LuaBaseRef.h"
#include "luart/LuaStack.h"

#include <string>

namespace LuaInterface {

class LuaTable : public LuaBaseRef {
public:
    using LuaBaseRef::LuaBaseRef;

    // t[key] read with the stack trait of T; throws when not alive.
    template <class T>
    T Get(const std::string& key) const {
        lua_State* L = PushField(key);
        try {
            T value = LuaCheck<T>(L, -1);
            lua_pop(L, 2);
            return value;
        } catch (...) {
            lua_pop(L, 2);
            throw;
        }
    }
    template <class T>
    void Set(const std::string& key, const T& value) {
        lua_State* L = PushSelf();
        lua_pushlstring(L, key.data(), key.size());
        LuaPush(L, value);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    size_t Length() const;

private:
    lua_State* PushSelf() const;
    lua_State* PushField(const std::string& key) const;
};

} // namespace LuaInterface
