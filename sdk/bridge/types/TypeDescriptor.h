#pragma once
// The bridge's run-time type descriptor, in place of reflection: TypeOf<T>()
// (TypeOf.h) describes a C++ type once, and the bridge's converter, registry,
// dispatcher and proxy-type storage work on these descriptors only.
//
// A descriptor knows its printed name; whether it is an interface, a callable,
// a value type (absent text gives its default, not null) or generic (its
// definition and arguments); its JSON codec; the types it can be cast to; its
// callable operations (the dispatch table the native side reaches by name);
// its fields (records); and, where the bridge needs one, a factory.
//
// A generic definition ("Brenn.Base.Api.IAwaitable`1") is a descriptor of its
// own; every closed type registers with its definition when it is first
// described, and MakeGenericType finds it there. Descriptors live for the
// process and are read by any thread; the lazy parts (bases, methods,
// fields) are built once under a once-flag.

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Wendal::Cross::Api {

class Boxed;
class TypeDescriptor;
using Type = const TypeDescriptor*;

// One callable operation of a type, found by name by the local dispatcher.
struct MethodInfo {
    std::string Name;
    std::vector<Type> Parameters;
    Type ReturnType = nullptr; // null: returns nothing
    // The target is the boxed object the operation runs on.
    std::function<Boxed(const Boxed& target, std::span<const Boxed> arguments)> Invoke;
};

// One field of a record, by its JSON member name.
struct FieldInfo {
    std::string Name;
    Type FieldType = nullptr;
    std::function<Boxed(const Boxed& instance)> Get;
    std::function<void(Boxed& instance, const Boxed& value)> Set;
};

// A cast from a descriptor's values to another type they are.
struct BaseCast {
    Type Target = nullptr;
    Boxed (*Cast)(const Boxed& value) = nullptr;
};

// Receives the calls of an object made from erased parts (the native side's
// stand-ins for program objects): the operation's name and its arguments.
class IErasedReceiver {
public:
    virtual ~IErasedReceiver() = default;
    virtual Boxed Receive(std::string_view operation, std::span<const Boxed> arguments) = 0;
};

class TypeDescriptor {
public:
    enum Flags : unsigned {
        None = 0,
        Interface = 1u << 0,
        Callable = 1u << 1,   // derives from the general callable (delegate) type
        ValueType = 1u << 2,  // absent text gives the default value, never null
        GenericDefinition = 1u << 3,
    };

    // What a trait fills in; everything but the name is optional.
    struct Parts {
        std::string Name;
        unsigned TypeFlags = None;
        Type Definition = nullptr;      // generic: the generic definition
        std::vector<Type> Arguments;    // generic: the type arguments
        std::function<nlohmann::ordered_json(const Boxed&)> ToJson;
        std::function<Boxed(const nlohmann::ordered_json&)> FromJson;
        std::function<Boxed()> DefaultValue;                      // value types
        std::function<Boxed(std::span<const Boxed>)> Construct;   // a new instance
        std::function<Boxed(std::shared_ptr<IErasedReceiver>)> Implement;
        std::vector<BaseCast> (*Bases)() = nullptr;
        std::vector<MethodInfo> (*Methods)() = nullptr;
        std::vector<FieldInfo> (*Fields)() = nullptr;
        // Native method name -> operation name, for the proxy maps.
        std::vector<std::pair<std::string, std::string>> (*NativeAliases)() = nullptr;
    };

    explicit TypeDescriptor(Parts parts);
    TypeDescriptor(const TypeDescriptor&) = delete;
    TypeDescriptor& operator=(const TypeDescriptor&) = delete;

    // The parts of a generic definition, named with its arity ("System.Action`2").
    static Parts DefinitionParts(std::string name);

    const std::string& FullName() const noexcept { return m_Parts.Name; }
    bool IsInterface() const noexcept { return (m_Parts.TypeFlags & Interface) != 0; }
    bool IsCallable() const noexcept { return (m_Parts.TypeFlags & Callable) != 0; }
    bool IsValueType() const noexcept { return (m_Parts.TypeFlags & ValueType) != 0; }
    bool IsGenericTypeDefinition() const noexcept { return (m_Parts.TypeFlags & GenericDefinition) != 0; }
    bool IsGenericType() const noexcept { return m_Parts.Definition != nullptr; }
    // Null for a type that is not generic.
    Type GetGenericTypeDefinition() const noexcept { return m_Parts.Definition; }
    std::span<const Type> GetGenericArguments() const noexcept { return m_Parts.Arguments; }

    // A definition closed over arguments: the closed type described so far,
    // or System::InvalidOperationException naming both when none is.
    Type MakeGenericType(std::span<const Type> arguments) const;
    // Closed types call this when they are first described.
    void RegisterClosedType(Type closed) const;

    bool HasJsonCodec() const noexcept { return static_cast<bool>(m_Parts.FromJson); }
    // System::NotSupportedException naming the type when it has no codec.
    nlohmann::ordered_json ToJson(const Boxed& value) const;
    Boxed FromJson(const nlohmann::ordered_json& json) const;
    // The default value of a value type; a null of this type otherwise.
    Boxed DefaultValue() const;
    bool CanConstruct() const noexcept { return static_cast<bool>(m_Parts.Construct); }
    Boxed Construct(std::span<const Boxed> arguments) const;
    bool CanImplement() const noexcept { return static_cast<bool>(m_Parts.Implement); }
    Boxed Implement(std::shared_ptr<IErasedReceiver> receiver) const;

    // The type itself or one of its bases.
    bool IsAssignableTo(Type target) const;
    // The value cast to `target`; an untyped null box when it cannot be.
    Boxed CastTo(const Boxed& value, Type target) const;

    std::span<const MethodInfo> Methods() const;
    std::span<const FieldInfo> Fields() const;
    std::vector<std::pair<std::string, std::string>> NativeAliases() const;

private:
    Parts m_Parts;
    mutable std::once_flag m_BasesOnce;
    mutable std::vector<BaseCast> m_Bases;
    mutable std::once_flag m_MethodsOnce;
    mutable std::vector<MethodInfo> m_Methods;
    mutable std::once_flag m_FieldsOnce;
    mutable std::vector<FieldInfo> m_Fields;
    mutable std::mutex m_ClosedLock;
    mutable std::vector<Type> m_Closed;
};

// "A, B" of the types' names.
std::string DescribeTypes(std::span<const Type> types);

} // namespace Wendal::Cross::Api
