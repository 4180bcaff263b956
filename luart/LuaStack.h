#pragma once
// The stack layer: one LuaStackTraits<T> per C++ type with
//   Push(L, value), Check(L, idx) (throws LuaTypeError), Is(L, idx).
// Numbers, bools and strings go straight to the Lua stack (no boxing);
// Vector2/3/4, Quaternion and Color are tables with the prelude's per-kind
// metatables; 64-bit integers are the run time's own int64/uint64 userdata;
// enums are boxed once per value; engine objects (Ref<T>) and program objects
// (shared_ptr<T>) are userdata with one identity per object, and a destroyed
// engine object pushes nil. Arrays (std::vector<T>, shared or by value) are
// the array userdata of LuaArray.h, included at the end of this file.
//
// Checks raise C++ exceptions; only LuaGuard'ed functions call them from Lua.

#include "luart/LuaApi.h"
#include "luart/LuaByteBuffer.h"
#include "luart/LuaNumber.h"
#include "luart/LuaObjectBox.h"
#include "luart/LuaTypeError.h"

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Scene.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace LuaInterface {

// Kinds of value-form tables made by the prelude.
enum class LuaValueKind { None = 0, Vector2, Vector3, Vector4, Quaternion, Color, Count };

namespace detail {
[[noreturn]] void ThrowTypeError(lua_State* L, int idx, const char* expected);
// Names the expected type by its registered Lua name.
[[noreturn]] void ThrowTypeErrorFor(lua_State* L, int idx, const std::type_info& expected);
std::string LuaTypeNameAt(lua_State* L, int idx);

void PushInt64(lua_State* L, int64_t value);
void PushUInt64(lua_State* L, uint64_t value);
bool IsInt64(lua_State* L, int idx);
bool IsUInt64(lua_State* L, int idx);
int64_t CheckInt64(lua_State* L, int idx);
uint64_t CheckUInt64(lua_State* L, int idx);

// Value forms: components as floats; count is 2, 3 or 4.
void PushValueForm(lua_State* L, LuaValueKind kind, const float* components, int count);
LuaValueKind ValueKindAt(lua_State* L, int idx);
void CheckValueForm(lua_State* L, int idx, LuaValueKind kind, float* components, int count);

void PushEnumValue(lua_State* L, const std::type_info& type, int64_t value);
int64_t CheckEnumValue(lua_State* L, int idx, const std::type_info& type);
bool IsEnumValue(lua_State* L, int idx, const std::type_info& type, int64_t* value = nullptr);

// The class of the object's run-time type name; when that is neither
// registered nor preloaded, the declared class (declaredName, may be null),
// then KilnEngine.Object, then the fallback class.
void PushEngineObject(lua_State* L, const KilnEngine::Ref<KilnEngine::Object>& object,
                      std::string (*declaredName)() = nullptr);
// Empty Ref for nil and for a destroyed object; throws for anything else,
// naming the expected class (computed only then).
KilnEngine::Ref<KilnEngine::Object> CheckEngineObject(lua_State* L, int idx, std::string (*expectedName)());
// The engine object in a box and the box's last typed view of it, so a
// check of the same class again skips the dynamic cast. `object` is null
// for nil; throws for anything else but an engine object, as above.
struct EngineView {
    const KilnEngine::Ref<KilnEngine::Object>* object = nullptr;
    const std::type_info** castType = nullptr;
    void** castPointer = nullptr;
};
EngineView CheckEngineView(lua_State* L, int idx, std::string (*expectedName)());

// An engine class's Lua name as the engine gives it: its TypeName when it
// declares one, else the C++ name with "." for "::".
template <class T>
std::string EngineClassName() {
    if constexpr (KilnEngine::detail::kDeclaresTypeName<T>) return std::string(T::TypeName);
    else return KilnEngine::detail::ReadableTypeNameOf(typeid(T));
}

void PushProgramObject(lua_State* L, std::shared_ptr<void> owner, void* raw, const std::type_info& type,
                       void* dynamicRaw, const std::type_info& dynamicType);
// Pointer to the held object as `type` (walking the registered base chain),
// with its owner; null owner for nil. Throws for anything else.
void* CheckProgramObject(lua_State* L, int idx, const std::type_info& type, std::shared_ptr<void>& owner);
// The same without taking a share of the owner (nullptr for nil).
void* CheckProgramObjectRaw(lua_State* L, int idx, const std::type_info& type);

// What a userdata of ours holds, without touching its metatable.
struct ObjectBoxView {
    bool IsProgram = false;
    const std::type_info* Type = nullptr;
    const void* Ops = nullptr;
    void* Raw = nullptr;
};
ObjectBoxView ViewBox(lua_State* L, int idx) noexcept;
} // namespace detail

template <class T, class Enable = void>
struct LuaStackTraits;

template <class T>
void LuaPush(lua_State* L, const T& value) {
    LuaStackTraits<std::decay_t<T>>::Push(L, value);
}
inline void LuaPush(lua_State* L, const char* value) {
    if (value) lua_pushstring(L, value);
    else lua_pushnil(L);
}
template <class T>
T LuaCheck(lua_State* L, int idx) {
    return LuaStackTraits<T>::Check(L, idx);
}
// A program object borrowed for the length of a call: no reference count
// traffic; valid while the value stays on the stack. nullptr for nil.
template <class T>
T* LuaCheckObject(lua_State* L, int idx) {
    // The common case inline: a box holding exactly a T.
    if (void* data = lua_touserdata(L, idx); data && lua_objlen(L, idx) == sizeof(detail::ObjectBox)) {
        const auto* box = static_cast<const detail::ObjectBox*>(data);
        if (box->Magic == detail::ObjectBox::kMagic && box->BoxKind == detail::ObjectBox::Kind::Program &&
            box->Type == &typeid(T))
            return static_cast<T*>(box->Raw);
    }
    return static_cast<T*>(detail::CheckProgramObjectRaw(L, idx, typeid(T)));
}
template <class T>
bool LuaIs(lua_State* L, int idx) {
    return LuaStackTraits<T>::Is(L, idx);
}

template <>
struct LuaStackTraits<bool> {
    static void Push(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
    // nil reads as false; anything but a boolean or nil is an error.
    static bool Check(lua_State* L, int idx) {
        const int type = lua_type(L, idx);
        if (type == LUA_TBOOLEAN) return lua_toboolean(L, idx) != 0;
        if (type == LUA_TNIL) return false;
        detail::ThrowTypeError(L, idx, "boolean");
    }
    static bool Is(lua_State* L, int idx) {
        const int type = lua_type(L, idx);
        return type == LUA_TBOOLEAN || type == LUA_TNIL;
    }
};

namespace detail {
// A number, or a string the Lua library converts to one.
inline double CheckNumber(lua_State* L, int idx) {
    // One API call unless the value reads as 0 (which non-numbers also do).
    const double value = lua_tonumber(L, idx);
    if (value != 0 || lua_isnumber(L, idx)) return value;
    ThrowTypeError(L, idx, "number");
}
} // namespace detail

template <class T>
struct LuaStackTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<double>(value)); }
    static T Check(lua_State* L, int idx) {
        const double value = detail::CheckNumber(L, idx);
        if constexpr (std::is_same_v<T, float>) return LuaToFloat(value);
        else return static_cast<T>(value);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

// 8- to 32-bit integers and char16_t: plain Lua numbers.
template <class T>
struct LuaStackTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) <= 4)>> {
    static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<double>(value)); }
    static T Check(lua_State* L, int idx) {
        const double value = detail::CheckNumber(L, idx);
        if constexpr (std::is_same_v<T, char16_t>) return LuaToChar(value);
        else if constexpr (std::is_same_v<T, uint32_t>) return LuaToUInt32(value);
        // Narrower kinds keep the low bits of the int32, like the char rule.
        else return static_cast<T>(LuaToInt32(value));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <>
struct LuaStackTraits<int64_t> {
    static void Push(lua_State* L, int64_t value) { detail::PushInt64(L, value); }
    static int64_t Check(lua_State* L, int idx) { return detail::CheckInt64(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER || detail::IsInt64(L, idx); }
};

template <>
struct LuaStackTraits<uint64_t> {
    static void Push(lua_State* L, uint64_t value) { detail::PushUInt64(L, value); }
    static uint64_t Check(lua_State* L, int idx) { return detail::CheckUInt64(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER || detail::IsUInt64(L, idx); }
};

template <>
struct LuaStackTraits<std::string> {
    static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
    // A string, or a number as the Lua library's text of it.
    static std::string Check(lua_State* L, int idx) {
        const int type = lua_type(L, idx);
        if (type == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(L, idx, &length);
            return std::string(text, length);
        }
        if (type == LUA_TNUMBER) {
            // Convert a copy: lua_tolstring would rewrite the slot in place.
            lua_pushvalue(L, idx);
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            std::string result(text, length);
            lua_pop(L, 1);
            return result;
        }
        detail::ThrowTypeError(L, idx, "string");
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

// Nullable text: nil both ways.
template <>
struct LuaStackTraits<std::optional<std::string>> {
    static void Push(lua_State* L, const std::optional<std::string>& value) {
        if (value) LuaStackTraits<std::string>::Push(L, *value);
        else lua_pushnil(L);
    }
    static std::optional<std::string> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx) && lua_type(L, idx) != LUA_TNONE) return std::nullopt;
        return LuaStackTraits<std::string>::Check(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNIL || lua_type(L, idx) == LUA_TSTRING; }
};

template <>
struct LuaStackTraits<LuaByteBuffer> {
    static void Push(lua_State* L, const LuaByteBuffer& buffer) {
        lua_pushlstring(L, reinterpret_cast<const char*>(buffer.Data.data()), buffer.PushLength());
    }
    static LuaByteBuffer Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) detail::ThrowTypeError(L, idx, "string");
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        return LuaByteBuffer(std::vector<uint8_t>(text, text + length));
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

namespace detail {
template <class T, LuaValueKind Kind, int Count>
struct ValueFormTraits {
    static void Push(lua_State* L, const T& value) {
        PushValueForm(L, Kind, reinterpret_cast<const float*>(&value), Count);
    }
    static T Check(lua_State* L, int idx) {
        T value{};
        CheckValueForm(L, idx, Kind, reinterpret_cast<float*>(&value), Count);
        return value;
    }
    static bool Is(lua_State* L, int idx) { return ValueKindAt(L, idx) == Kind; }
};
} // namespace detail

// The math structs are plain runs of floats in declaration order.
static_assert(sizeof(KilnEngine::Vector3) == 3 * sizeof(float));
static_assert(sizeof(KilnEngine::Quaternion) == 4 * sizeof(float));
static_assert(sizeof(KilnEngine::Color) == 4 * sizeof(float));

template <>
struct LuaStackTraits<KilnEngine::Vector2> : detail::ValueFormTraits<KilnEngine::Vector2, LuaValueKind::Vector2, 2> {};
template <>
struct LuaStackTraits<KilnEngine::Vector3> : detail::ValueFormTraits<KilnEngine::Vector3, LuaValueKind::Vector3, 3> {};
template <>
struct LuaStackTraits<KilnEngine::Vector4> : detail::ValueFormTraits<KilnEngine::Vector4, LuaValueKind::Vector4, 4> {};
template <>
struct LuaStackTraits<KilnEngine::Quaternion>
    : detail::ValueFormTraits<KilnEngine::Quaternion, LuaValueKind::Quaternion, 4> {};
template <>
struct LuaStackTraits<KilnEngine::Color> : detail::ValueFormTraits<KilnEngine::Color, LuaValueKind::Color, 4> {};

template <class E>
struct LuaStackTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Push(lua_State* L, E value) { detail::PushEnumValue(L, typeid(E), static_cast<int64_t>(value)); }
    static E Check(lua_State* L, int idx) { return static_cast<E>(detail::CheckEnumValue(L, idx, typeid(E))); }
    static bool Is(lua_State* L, int idx) { return detail::IsEnumValue(L, idx, typeid(E)); }
};

template <class T>
struct LuaStackTraits<KilnEngine::Ref<T>, std::enable_if_t<std::is_base_of_v<KilnEngine::Object, T>>> {
    static void Push(lua_State* L, const KilnEngine::Ref<T>& ref) {
        detail::PushEngineObject(L, KilnEngine::Ref<KilnEngine::Object>(ref), &detail::EngineClassName<T>);
    }
    static KilnEngine::Ref<T> Check(lua_State* L, int idx) {
        const detail::EngineView view = View(L, idx);
        T* typed = Typed(L, idx, view);
        return typed ? KilnEngine::Ref<T>::FromHandle(view.object->Handle(), typed) : KilnEngine::Ref<T>();
    }
    // As Check, without taking a handle, for a call that uses the object at
    // once (a bound method's self): null for nil or a destroyed object.
    static T* CheckRaw(lua_State* L, int idx) { return Typed(L, idx, View(L, idx)); }
    static bool Is(lua_State* L, int idx) {
        try {
            CheckRaw(L, idx);
            return true;
        } catch (const LuaTypeError&) {
            return false;
        }
    }

private:
    static detail::EngineView View(lua_State* L, int idx) {
        return detail::CheckEngineView(L, idx, &detail::EngineClassName<T>);
    }
    static T* Typed(lua_State* L, int idx, const detail::EngineView& view) {
        if (!view.object || !view.object->IsAlive()) return nullptr;
        if (*view.castType != &typeid(T)) {
            const KilnEngine::Ref<T> typed = view.object->template Cast<T>();
            if (!typed) detail::ThrowTypeError(L, idx, detail::EngineClassName<T>().c_str());
            *view.castType = &typeid(T);
            *view.castPointer = typed.RawPointer();
        }
        return static_cast<T*>(*view.castPointer);
    }
};

// The live engine object at idx as T*, without taking a handle; null for nil
// or a destroyed object, a type error for anything else.
template <class T>
T* LuaCheckEngineObject(lua_State* L, int idx) {
    return LuaStackTraits<KilnEngine::Ref<T>>::CheckRaw(L, idx);
}

template <class T>
struct LuaStackTraits<std::shared_ptr<T>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& object) {
        if (!object) {
            lua_pushnil(L);
            return;
        }
        T* raw = object.get();
        if constexpr (std::is_polymorphic_v<T>) {
            detail::PushProgramObject(L, std::const_pointer_cast<std::remove_const_t<T>>(object),
                                      const_cast<std::remove_const_t<T>*>(raw), typeid(T),
                                      const_cast<void*>(dynamic_cast<const void*>(raw)), typeid(*raw));
        } else {
            void* plain = const_cast<std::remove_const_t<T>*>(raw);
            detail::PushProgramObject(L, std::const_pointer_cast<std::remove_const_t<T>>(object), plain, typeid(T),
                                      plain, typeid(T));
        }
    }
    static std::shared_ptr<T> Check(lua_State* L, int idx) {
        std::shared_ptr<void> owner;
        void* raw = detail::CheckProgramObject(L, idx, typeid(T), owner);
        if (!owner) return {};
        return std::shared_ptr<T>(owner, static_cast<T*>(raw));
    }
    static bool Is(lua_State* L, int idx) {
        try {
            Check(L, idx);
            return true;
        } catch (const LuaTypeError&) {
            return false;
        }
    }
};

// Value classes: plain C++ values (rectangles, scene handles) that scripts
// see as objects of their registered class. Every push makes a new userdata
// holding a copy (values have no identity); a read copies the held value
// out. nil is no object, which a value cannot stand for: the read fails
// with System::NullReferenceException. Other layers opt their types in with
// a LuaIsValueClass<T> that is true.
template <class T>
struct LuaIsValueClass : std::false_type {};
template <>
struct LuaIsValueClass<KilnEngine::Rect> : std::true_type {};
template <>
struct LuaIsValueClass<KilnEngine::Scene> : std::true_type {};

namespace detail {
void PushValueObject(lua_State* L, std::shared_ptr<void> owner, void* raw, const std::type_info& type);
[[noreturn]] void ThrowMissingValue(lua_State* L, const std::type_info& type);
} // namespace detail

template <class T>
struct LuaStackTraits<T, std::enable_if_t<LuaIsValueClass<T>::value>> {
    static void Push(lua_State* L, const T& value) {
        auto copy = std::make_shared<T>(value);
        T* raw = copy.get();
        detail::PushValueObject(L, std::move(copy), raw, typeid(T));
    }
    static T Check(lua_State* L, int idx) {
        const T* held = static_cast<const T*>(detail::CheckProgramObjectRaw(L, idx, typeid(T)));
        if (!held) detail::ThrowMissingValue(L, typeid(T));
        return *held;
    }
    static bool Is(lua_State* L, int idx) {
        const detail::ObjectBoxView view = detail::ViewBox(L, idx);
        return view.IsProgram && view.Type && *view.Type == typeid(T);
    }
};

} // namespace LuaInterface

#include "luart/LuaArray.h"
