/*
 * Converts between ordered_json trees and values on the Lua stack by recursion in both directions.
 * Push and Check start PushValue and ReadValue at depth 0, and kMaxDepth bounds how far either
 * descends, which also stops the descent into a table that contains itself. The two directions are
 * not mirror images: a null pushed into a table leaves no entry, so it is gone when the table is
 * read back.
 */
#include "luabind/JsonValueStack.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace LuaInterface {

namespace {

constexpr int kMaxDepth = 64;

// Leaves one value on the stack on every path, which the fixed offsets -2 and -3 below rely on. A
// value deeper than kMaxDepth becomes nil, whatever its type.
void PushValue(lua_State* L, const nlohmann::ordered_json& value, int depth) {
    if (depth > kMaxDepth || value.is_null()) {
        lua_pushnil(L);
    } else if (value.is_boolean()) {
        lua_pushboolean(L, value.get<bool>() ? 1 : 0);
    } else if (value.is_number()) {
        lua_pushnumber(L, value.get<double>());
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        lua_pushlstring(L, text.data(), text.size());
    } else if (value.is_array()) {
        lua_createtable(L, static_cast<int>(value.size()), 0);
        int index = 1;
        for (const auto& element : value) {
            PushValue(L, element, depth + 1);
            // The index advances for nil elements too, so [1,null,3] fills slots 1 and 3 and
            // leaves 2 empty.
            lua_rawseti(L, -2, index++);
        }
    } else if (value.is_object()) {
        lua_createtable(L, 0, static_cast<int>(value.size()));
        for (auto it = value.begin(); it != value.end(); ++it) {
            lua_pushlstring(L, it.key().data(), it.key().size());
            PushValue(L, it.value(), depth + 1);
            lua_rawset(L, -3);
        }
    } else {
        // Binary and discarded JSON values end up here.
        lua_pushnil(L);
    }
}

std::string TextAt(lua_State* L, int idx) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, idx);
    std::string text;
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* chars = lua_tolstring(L, -1, &length);
        text.assign(chars, length);
    }
    // A failed call leaves its error message where the result would be, so one pop balances both
    // outcomes.
    lua_pop(L, 1);
    return text;
}

nlohmann::ordered_json ReadValue(lua_State* L, int idx, int depth) {
    // Made absolute because the pushes below shift relative indices: with 5 values on the stack,
    // -1 becomes 5.
    if (idx < 0) idx = lua_gettop(L) + idx + 1;
    switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return nullptr;
    case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER: {
        const double number = lua_tonumber(L, idx);
        // Below 9.0e15 a double holds whole numbers exactly, so the cast loses nothing: 3.0
        // becomes the integer 3, while 2.5, infinities and NaN stay doubles.
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return static_cast<int64_t>(number);
        return number;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        return std::string(text, length);
    }
    case LUA_TTABLE: {
        if (depth > kMaxDepth) return nullptr;
        const size_t length = lua_objlen(L, idx);
        size_t keys = 0;
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            ++keys;
            lua_pop(L, 1);
        }
        // {10, 20} has length 2 and 2 keys, so it is an array; {10, 20, x = 1} has 3 keys and
        // becomes an object, as does an empty table.
        if (length > 0 && keys == length) {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (size_t i = 1; i <= length; ++i) {
                lua_rawgeti(L, idx, static_cast<int>(i));
                array.push_back(ReadValue(L, -1, depth + 1));
                lua_pop(L, 1);
            }
            return array;
        }
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {
            const std::string key = lua_type(L, -2) == LUA_TSTRING ? std::string(lua_tostring(L, -2)) : TextAt(L, -2);
            object[key] = ReadValue(L, -1, depth + 1);
            // Pops the value only; lua_next needs the key left on top to find the next pair.
            lua_pop(L, 1);
        }
        return object;
    }
    default:
        return TextAt(L, idx);
    }
}

} // namespace

void LuaStackTraits<nlohmann::ordered_json>::Push(lua_State* L, const nlohmann::ordered_json& value) {
    PushValue(L, value, 0);
}

nlohmann::ordered_json LuaStackTraits<nlohmann::ordered_json>::Check(lua_State* L, int idx) {
    return ReadValue(L, idx, 0);
}

} // namespace LuaInterface
