#pragma once
// Arrays as scripts see them: userdata over a C++ std::vector with the one
// shared array metatable, not a Lua table (a byte array is not a string).
//
//   arr.Length        element count (also #arr)
//   arr[i]            element i, 0-based as in the program; out of range is
//                     an error; assigning converts the value by element kind
//   arr:ToTable()     a new 1-based Lua table of the elements
//   tostring(arr)     the array type's name, "string[]"
//
// std::shared_ptr<std::vector<T>> is an array with identity: nil for null,
// one userdata per vector while it lives in the state, and writes from
// either side are seen by the other. A std::vector<T> by value pushes a new
// array holding a copy. Reads take an array userdata of exactly that element
// type, or a Lua table (converted element by element).
//
// Included by LuaStack.h; include that one.

#include "luart/LuaStack.h"

#include <cstddef>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace LuaInterface {

namespace detail {

struct ArrayOps {
    size_t (*Length)(const void* raw);
    // Pushes element `index` (in range).
    void (*Get)(lua_State* L, const void* raw, size_t index);
    // Converts the value at valueIdx into element `index` (in range).
    void (*Set)(lua_State* L, void* raw, size_t index, int valueIdx);
    std::string (*ElementName)(lua_State* L);
};

// identity: cache the userdata under the vector's address (shared arrays).
void PushArrayBox(lua_State* L, std::shared_ptr<void> owner, void* raw, const std::type_info& type,
                  const ArrayOps* ops, bool identity);
// The array metatable of this state (made on first use).
void PushArrayMetatable(lua_State* L);
// Whether idx is an array userdata; its type name ("string[]") if so.
bool ArrayTypeNameAt(lua_State* L, int idx, std::string* name);

// Lua names of element kinds, for the array's type name and its errors.
std::string ClassNameIn(lua_State* L, const std::type_info& type);
template <class T>
struct LuaElementName {
    static std::string Get(lua_State* L) {
        if constexpr (std::is_same_v<T, bool>) return "bool";
        else if constexpr (std::is_same_v<T, int8_t>) return "sbyte";
        else if constexpr (std::is_same_v<T, uint8_t>) return "byte";
        else if constexpr (std::is_same_v<T, int16_t>) return "short";
        else if constexpr (std::is_same_v<T, uint16_t>) return "ushort";
        else if constexpr (std::is_same_v<T, char16_t>) return "char";
        else if constexpr (std::is_same_v<T, int32_t>) return "int";
        else if constexpr (std::is_same_v<T, uint32_t>) return "uint";
        else if constexpr (std::is_same_v<T, int64_t>) return "long";
        else if constexpr (std::is_same_v<T, uint64_t>) return "ulong";
        else if constexpr (std::is_same_v<T, float>) return "float";
        else if constexpr (std::is_same_v<T, double>) return "double";
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>)
            return "string";
        else if constexpr (std::is_same_v<T, KilnEngine::Vector2>) return "Vector2";
        else if constexpr (std::is_same_v<T, KilnEngine::Vector3>) return "Vector3";
        else if constexpr (std::is_same_v<T, KilnEngine::Vector4>) return "Vector4";
        else if constexpr (std::is_same_v<T, KilnEngine::Quaternion>) return "Quaternion";
        else if constexpr (std::is_same_v<T, KilnEngine::Color>) return "Color";
        else return ClassNameIn(L, typeid(T));
    }
};
template <class T>
struct LuaElementName<KilnEngine::Ref<T>> {
    static std::string Get(lua_State*) { return EngineClassName<T>(); }
};
template <class T>
struct LuaElementName<std::shared_ptr<T>> {
    static std::string Get(lua_State* L) { return LuaElementName<T>::Get(L); }
};
template <class T>
struct LuaElementName<std::vector<T>> {
    static std::string Get(lua_State* L) { return LuaElementName<T>::Get(L) + "[]"; }
};

template <class T>
struct ArrayOpsFor {
    using Vector = std::vector<T>;
    static size_t Length(const void* raw) { return static_cast<const Vector*>(raw)->size(); }
    static void Get(lua_State* L, const void* raw, size_t index) {
        // A copy: std::vector<bool> has no element references.
        const T value = (*static_cast<const Vector*>(raw))[index];
        LuaPush(L, value);
    }
    static void Set(lua_State* L, void* raw, size_t index, int valueIdx) {
        (*static_cast<Vector*>(raw))[index] = LuaStackTraits<T>::Check(L, valueIdx);
    }
    static std::string ElementName(lua_State* L) { return LuaElementName<T>::Get(L); }
    static constexpr ArrayOps kOps{&Length, &Get, &Set, &ElementName};
};

// The vector held by an array userdata of element type T, or nullptr.
template <class T>
std::shared_ptr<std::vector<T>> HeldArray(lua_State* L, int idx) {
    const ObjectBoxView view = ViewBox(L, idx);
    if (!view.IsProgram || view.Ops != &ArrayOpsFor<T>::kOps) return nullptr;
    std::shared_ptr<void> owner;
    void* raw = CheckProgramObject(L, idx, typeid(std::vector<T>), owner);
    return std::shared_ptr<std::vector<T>>(owner, static_cast<std::vector<T>*>(raw));
}

template <class T>
std::vector<T> ArrayFromTable(lua_State* L, int idx) {
    idx = LuaAbsIndex(L, idx);
    const size_t count = lua_objlen(L, idx);
    std::vector<T> values;
    values.reserve(count);
    for (size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, idx, static_cast<int>(i));
        try {
            values.push_back(LuaStackTraits<T>::Check(L, -1));
        } catch (...) {
            lua_pop(L, 1);
            throw;
        }
        lua_pop(L, 1);
    }
    return values;
}

template <class T>
[[noreturn]] void ThrowArrayTypeError(lua_State* L, int idx) {
    ThrowTypeError(L, idx, (LuaElementName<T>::Get(L) + "[]").c_str());
}

} // namespace detail

template <class T>
struct LuaStackTraits<std::vector<T>> {
    static void Push(lua_State* L, const std::vector<T>& values) {
        auto copy = std::make_shared<std::vector<T>>(values);
        std::vector<T>* raw = copy.get();
        detail::PushArrayBox(L, std::move(copy), raw, typeid(std::vector<T>), &detail::ArrayOpsFor<T>::kOps, false);
    }
    static std::vector<T> Check(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TTABLE) return detail::ArrayFromTable<T>(L, idx);
        if (auto held = detail::HeldArray<T>(L, idx)) return *held;
        detail::ThrowArrayTypeError<T>(L, idx);
    }
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TTABLE || detail::ViewBox(L, idx).Ops == &detail::ArrayOpsFor<T>::kOps;
    }
};

template <class T>
struct LuaStackTraits<std::shared_ptr<std::vector<T>>> {
    static void Push(lua_State* L, const std::shared_ptr<std::vector<T>>& values) {
        if (!values) {
            lua_pushnil(L);
            return;
        }
        detail::PushArrayBox(L, values, values.get(), typeid(std::vector<T>), &detail::ArrayOpsFor<T>::kOps, true);
    }
    static std::shared_ptr<std::vector<T>> Check(lua_State* L, int idx) {
        const int type = lua_type(L, idx);
        if (type == LUA_TNIL) return nullptr;
        if (type == LUA_TTABLE) return std::make_shared<std::vector<T>>(detail::ArrayFromTable<T>(L, idx));
        if (auto held = detail::HeldArray<T>(L, idx)) return held;
        detail::ThrowArrayTypeError<T>(L, idx);
    }
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TNIL || LuaStackTraits<std::vector<T>>::Is(L, idx);
    }
};

} // namespace LuaInterface
