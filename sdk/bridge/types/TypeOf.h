#pragma once
// TypeOf<T>(): the descriptor of a C++ type as the bridge sees it, made once
// from TypeTraits<T>::Describe() and kept for the process.
//
// The bridge describes the types of the service contract:
//   int32_t int64_t float double bool char16_t   System.Int32 ... System.Char (value types)
//   std::optional<std::string>                    System.String
//   records, lists, maps, enums, JSON, boxed results: by their JSON codec
//   std::exception_ptr                            System.Exception
//   std::shared_ptr<I> of a contract interface    the interface, I::FullName
//   IAwaitable<T>, IAwaiter<T>, IDisposable       (AsyncTypes.h)
//   System::Delegate<R(A...)>                     System.Action`n / System.Func`n (CallableTypes.h)
// Include "sdk/bridge/types/BridgeTypes.h" for all of them: the async and
// callable traits are only declared here, so a use without it fails to
// compile rather than seeing another definition.

#include "kiln/base/Json.h"
#include "sdk/bridge/types/Boxed.h"
#include "sdk/bridge/types/InterfaceDispatch.h"
#include "sdk/bridge/types/TypeNames.h"
#include "sdk/core/IServiceObject.h"
#include "sdk/core/ServiceContract.h"

#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>

namespace System {
template <class Sig>
class Delegate;
} // namespace System

namespace Brenn::Base::Api {
template <class T>
class IAwaitable;
template <class T>
class IAwaiter;
class IDisposable;
} // namespace Brenn::Base::Api

namespace Quillon::BrennSDK::Services::PresetObject {
class IServiceManager;
} // namespace Quillon::BrennSDK::Services::PresetObject

namespace Wendal::Cross::Api {

// Specialised per type; Describe() returns the descriptor's parts.
template <class T>
struct TypeTraits;

template <class T>
Type TypeOf() {
    // Never destroyed: proxies released during exit still read their types.
    static const Type s_Type = new TypeDescriptor(TypeTraits<T>::Describe());
    return s_Type;
}

// A generic definition, named by a tag with a static Name ("System.Action`2")
// and, where its operations have native names, a static NativeAliases().
template <class Tag>
Type DefinitionOf() {
    static const Type s_Type = [] {
        TypeDescriptor::Parts parts = TypeDescriptor::DefinitionParts(Tag::Name);
        if constexpr (requires { &Tag::NativeAliases; }) parts.NativeAliases = &Tag::NativeAliases;
        return new TypeDescriptor(std::move(parts));
    }();
    return s_Type;
}

// The parts of an interface known by name only (no operations of its own).
inline TypeDescriptor::Parts InterfaceParts(std::string name) {
    TypeDescriptor::Parts parts;
    parts.Name = std::move(name);
    parts.TypeFlags = TypeDescriptor::Interface;
    return parts;
}

// The general callable (delegate) type under which plain callables are registered.
struct GeneralCallable {};

template <>
struct TypeTraits<GeneralCallable> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        parts.Name = "System.Delegate";
        parts.TypeFlags = TypeDescriptor::Callable;
        return parts;
    }
};

namespace Detail {

template <class T>
concept Scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// The JSON codec of a type the mapper reads and writes.
template <class T>
void SetJsonCodec(TypeDescriptor::Parts& parts) {
    parts.ToJson = [](const Boxed& value) -> nlohmann::ordered_json {
        if (const T* exact = value.TryGet<T>()) return System::Json::ToJson(*exact);
        return System::Json::ToJson(value.As<T>());
    };
    parts.FromJson = [](const nlohmann::ordered_json& json) { return Boxed::Of<T>(System::Json::FromJson<T>(json)); };
}

template <class Record>
Record& RecordOf(Record& record) {
    return record;
}
template <class Record>
const Record& RecordOf(const Record& record) {
    return record;
}
template <class Record>
Record& RecordOf(std::optional<Record>& record) {
    if (!record) throw System::NullReferenceException("the record is null");
    return *record;
}
template <class Record>
const Record& RecordOf(const std::optional<Record>& record) {
    if (!record) throw System::NullReferenceException("the record is null");
    return *record;
}

// Fields of a record from its JSON schema, read through a holder (the record
// itself or an optional of it).
template <class Holder, class Record>
std::vector<FieldInfo> RecordFields() {
    std::vector<FieldInfo> fields;
    std::apply(
        [&](const auto&... field) {
            (
                [&](const auto& definition) {
                    using Member = std::remove_cvref_t<decltype(std::declval<Record&>().*definition.Pointer)>;
                    auto pointer = definition.Pointer;
                    FieldInfo info;
                    info.Name = std::string(definition.Name);
                    info.FieldType = TypeOf<Member>();
                    info.Get = [pointer](const Boxed& instance) {
                        Holder holder = instance.As<Holder>();
                        const Record& record = RecordOf(holder);
                        return Boxed::Of<Member>(record.*pointer);
                    };
                    info.Set = [pointer](Boxed& instance, const Boxed& value) {
                        Holder* holder = instance.TryGetMutable<Holder>();
                        if (holder == nullptr) {
                            throw System::InvalidCastException("the instance is not a " + TypeOf<Holder>()->FullName());
                        }
                        RecordOf(*holder).*pointer = value.As<Member>();
                    };
                    fields.push_back(std::move(info));
                }(field),
                ...);
        },
        System::Json::Schema<Record>::Fields());
    return fields;
}

template <class T>
struct RecordOfHolder {
    using type = void;
};
template <System::Json::HasSchema R>
struct RecordOfHolder<R> {
    using type = R;
};
template <System::Json::HasSchema R>
struct RecordOfHolder<std::optional<R>> {
    using type = R;
};

} // namespace Detail

// Scalars: value types with their JSON codec (the converter's own tables
// decide their bridge text; the codec serves records and lists).
template <Detail::Scalar T>
    requires System::Json::Convertible<T>
struct TypeTraits<T> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        parts.Name = TypeNameOf<T>::Get();
        parts.TypeFlags = TypeDescriptor::ValueType;
        Detail::SetJsonCodec<T>(parts);
        parts.DefaultValue = [] { return Boxed::Of<T>(T{}); };
        return parts;
    }
};

// Everything else the JSON mapper reads and writes: strings, records, lists,
// maps, JSON values, boxed results. A null of these reads as their empty value.
template <class T>
    requires(System::Json::Convertible<T> && !Detail::Scalar<T>)
struct TypeTraits<T> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        parts.Name = TypeNameOf<T>::Get();
        Detail::SetJsonCodec<T>(parts);
        using Record = typename Detail::RecordOfHolder<T>::type;
        if constexpr (!std::is_void_v<Record>) {
            parts.Fields = &Detail::RecordFields<T, Record>;
            parts.Construct = [](std::span<const Boxed>) { return Boxed::Of<T>(T(Record{})); };
        }
        return parts;
    }
};

// A character: sent as itself, read back as its code number (the converter's
// tables); inside JSON a one-character string.
template <>
struct TypeTraits<char16_t> {
    static TypeDescriptor::Parts Describe();
};

// A record another record extends, as results hold it.
template <System::Json::HasSchema R>
struct TypeTraits<std::shared_ptr<const R>> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        parts.Name = TypeNameOf<R>::Get();
        parts.ToJson = [](const Boxed& value) -> nlohmann::ordered_json {
            auto record = value.As<std::shared_ptr<const R>>();
            return record ? System::Json::ToJson(*record) : nlohmann::ordered_json(nullptr);
        };
        parts.FromJson = [](const nlohmann::ordered_json& json) {
            if (json.is_null()) return Boxed::Of<std::shared_ptr<const R>>(nullptr);
            return Boxed::Of<std::shared_ptr<const R>>(std::make_shared<const R>(System::Json::FromJson<R>(json)));
        };
        return parts;
    }
};

// The general error type. Its JSON is a NativeEx's own error form, or the
// message of any other exception.
template <>
struct TypeTraits<std::exception_ptr> {
    static TypeDescriptor::Parts Describe();
};

template <>
struct TypeTraits<std::shared_ptr<Quillon::BrennSDK::Services::IServiceObject>> {
    static TypeDescriptor::Parts Describe() { return InterfaceParts("Quillon.BrennSDK.Services.IServiceObject"); }
};

template <>
struct TypeTraits<std::shared_ptr<Quillon::BrennSDK::Services::PresetObject::IServiceManager>> {
    static TypeDescriptor::Parts Describe() {
        return InterfaceParts("Quillon.BrennSDK.Services.PresetObject.IServiceManager");
    }
};

// An interface of the contract table: its dispatch table and erased
// implementation come from the generated tables, its native method names
// from the contract data.
template <class T>
concept ContractInterface = std::derived_from<T, Quillon::BrennSDK::Services::IServiceObject> && requires {
    { T::FullName } -> std::convertible_to<std::string_view>;
    { T::InterfaceName } -> std::convertible_to<std::string_view>;
};

namespace Detail {

template <class T>
std::vector<BaseCast> ServiceObjectBase() {
    using Object = Quillon::BrennSDK::Services::IServiceObject;
    return {BaseCast{TypeOf<std::shared_ptr<Object>>(), [](const Boxed& value) {
                         return Boxed::Of<std::shared_ptr<Object>>(value.As<std::shared_ptr<T>>());
                     }}};
}

template <class T>
std::vector<MethodInfo> ContractMethods() {
    const InterfaceDispatch* dispatch = FindInterfaceDispatch(std::type_index(typeid(T)));
    return dispatch && dispatch->Methods ? dispatch->Methods() : std::vector<MethodInfo>{};
}

std::vector<std::pair<std::string, std::string>> ContractAliases(std::string_view interfaceName);

template <class T>
std::vector<std::pair<std::string, std::string>> ContractAliasesOf() {
    return ContractAliases(T::InterfaceName);
}

} // namespace Detail

template <ContractInterface T>
struct TypeTraits<std::shared_ptr<T>> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        parts.Name = std::string(T::FullName);
        parts.TypeFlags = TypeDescriptor::Interface;
        parts.Bases = &Detail::ServiceObjectBase<T>;
        parts.Methods = &Detail::ContractMethods<T>;
        parts.NativeAliases = &Detail::ContractAliasesOf<T>;
        if (const InterfaceDispatch* dispatch = FindInterfaceDispatch(std::type_index(typeid(T)));
            dispatch && dispatch->Implement) {
            parts.Implement = dispatch->Implement;
        }
        return parts;
    }
};

// Defined in AsyncTypes.h and CallableTypes.h (include BridgeTypes.h).
template <class T>
struct TypeTraits<std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>>;
template <class T>
struct TypeTraits<std::shared_ptr<Brenn::Base::Api::IAwaiter<T>>>;
template <>
struct TypeTraits<std::shared_ptr<Brenn::Base::Api::IDisposable>>;
template <class R, class... A>
struct TypeTraits<System::Delegate<R(A...)>>;

} // namespace Wendal::Cross::Api
