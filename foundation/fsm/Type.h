#pragma once
// FSMing::Type: a type as the state machine sees it at run time: its C++
// identity, a stable readable full name ("Launch.GotoLuaState",
// "System.String") and, for state classes, how to make one and where its
// entry operation is. C++ has no reflection, so a state class names itself:
//
//   class GotoLuaState : public FSMing::StateBase {
//       FSMING_TYPE_NAME(GotoLuaState, "Launch.GotoLuaState")
//   public:
//       void Enter();
//   };
//
// A type you don't own is named by a function in its own namespace, found by
// argument-dependent lookup:
//
//   inline std::string FsmTypeName(FSMing::TypeTag<DownloadFile>) { return "DownloadFile"; }
//
// A name binds its exact type, never a subclass. A state class without a
// name does not compile; an argument type without one shows its demangled
// C++ name (argument names appear only in diagnostics, never in the
// machine's own messages). TypeOf<T>() gives the one Type of T.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "kiln/engine/Ref.h"

namespace FSMing {

class IState;
class EnterMethodInfo;

template <class T>
struct TypeTag {};

// Declares the readable full name of the enclosing class (write it inside
// the class body; access specifiers don't matter).
#define FSMING_TYPE_NAME(Class, FullName) \
    friend std::string FsmTypeName(::FSMing::TypeTag<Class>) { return FullName; }

// The C++ compiler's readable name of a type ("Launch::Foo"), for diagnostics.
std::string DemangledTypeName(const std::type_info& type);

namespace detail {

template <class T>
concept HasDeclaredName = requires {
    { FsmTypeName(TypeTag<T>{}) } -> std::convertible_to<std::string>;
};

template <class T>
std::string TypeNameOf() {
    if constexpr (HasDeclaredName<T>) {
        return std::string(FsmTypeName(TypeTag<T>{}));
    } else {
        static_assert(!std::is_base_of_v<IState, T>,
                      "a state class needs a readable name: FSMING_TYPE_NAME(Class, \"Namespace.Class\")");
        return DemangledTypeName(typeid(T));
    }
}

} // namespace detail

// Names of the common argument types, as the game's scripts know them.
inline std::string FsmTypeName(TypeTag<bool>) { return "System.Boolean"; }
inline std::string FsmTypeName(TypeTag<signed char>) { return "System.SByte"; }
inline std::string FsmTypeName(TypeTag<unsigned char>) { return "System.Byte"; }
inline std::string FsmTypeName(TypeTag<short>) { return "System.Int16"; }
inline std::string FsmTypeName(TypeTag<unsigned short>) { return "System.UInt16"; }
inline std::string FsmTypeName(TypeTag<int>) { return "System.Int32"; }
inline std::string FsmTypeName(TypeTag<unsigned int>) { return "System.UInt32"; }
inline std::string FsmTypeName(TypeTag<long>) { return sizeof(long) == 8 ? "System.Int64" : "System.Int32"; }
inline std::string FsmTypeName(TypeTag<unsigned long>) { return sizeof(long) == 8 ? "System.UInt64" : "System.UInt32"; }
inline std::string FsmTypeName(TypeTag<long long>) { return "System.Int64"; }
inline std::string FsmTypeName(TypeTag<unsigned long long>) { return "System.UInt64"; }
inline std::string FsmTypeName(TypeTag<float>) { return "System.Single"; }
inline std::string FsmTypeName(TypeTag<double>) { return "System.Double"; }
inline std::string FsmTypeName(TypeTag<std::string>) { return "System.String"; }
template <class T>
std::string FsmTypeName(TypeTag<std::vector<T>>) {
    return "System.Collections.Generic.List`1[" + detail::TypeNameOf<T>() + "]";
}
template <class K, class V>
std::string FsmTypeName(TypeTag<std::map<K, V>>) {
    return "System.Collections.Generic.Dictionary`2[" + detail::TypeNameOf<K>() + "," + detail::TypeNameOf<V>() + "]";
}
// A shared object travels as a reference would: under its object's name.
template <class T>
std::string FsmTypeName(TypeTag<std::shared_ptr<T>>) {
    return detail::TypeNameOf<std::remove_cv_t<T>>();
}

namespace detail {

// Values that read as null, as a null reference would: an argument holding
// one matches no parameter type.
template <class T>
bool IsNullValue(const T& value) {
    if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>) {
        return value == nullptr;
    } else {
        return false;
    }
}
template <class T>
bool IsNullValue(const std::shared_ptr<T>& value) { return value == nullptr; }
template <class S>
bool IsNullValue(const std::function<S>& value) { return !value; }
template <class T>
bool IsNullValue(const std::optional<T>& value) { return !value.has_value(); }
template <class T>
bool IsNullValue(const KilnEngine::Ref<T>& value) { return value == nullptr; }

template <class T>
bool IsInstanceOf(const std::any& value) {
    if constexpr (!std::is_copy_constructible_v<T>) {
        return false; // never held by an std::any
    } else {
        const T* held = std::any_cast<T>(&value);
        return held != nullptr && !IsNullValue(*held);
    }
}

} // namespace detail

class Type {
public:
    using IsInstanceFn = bool (*)(const std::any&);
    using CreateFn = std::unique_ptr<IState> (*)();
    using EnterFn = const EnterMethodInfo* (*)();

    // Made by TypeOf<T>(); `create` is null for a type that is not a state.
    Type(std::type_index id, std::string fullName, IsInstanceFn isInstance, CreateFn create, EnterFn findEnter);
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    std::type_index Id() const noexcept { return m_Id; }
    const std::string& FullName() const noexcept { return m_FullName; }
    // Whether the type derives from IState (it may still be impossible to make).
    bool IsState() const noexcept { return m_Create != nullptr; }
    // Whether the value has exactly this run-time type and is not null.
    bool IsInstance(const std::any& value) const { return m_IsInstance(value); }
    // A new instance of a state type. Throws System::ArgumentException for a
    // type that is not a state, MissingMethodException for an abstract one or
    // one without a parameterless constructor; the constructor's own errors
    // pass through.
    std::unique_ptr<IState> CreateInstance() const;
    // The Enter the class itself declares, or null.
    const EnterMethodInfo* DeclaredEnterMethod() const { return m_FindEnter ? m_FindEnter() : nullptr; }

    friend bool operator==(const Type& a, const Type& b) noexcept { return a.m_Id == b.m_Id; }

private:
    std::type_index m_Id;
    std::string m_FullName;
    IsInstanceFn m_IsInstance;
    CreateFn m_Create;
    EnterFn m_FindEnter;
};

// The Type of T (cv and references dropped). Defined in TypeOf.h.
template <class T>
const Type& TypeOf();

} // namespace FSMing
