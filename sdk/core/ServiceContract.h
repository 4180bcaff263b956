#pragma once
// The service contract as data: per interface its kind, names and, in slot
// order, each operation with its native method name, result kind, parameter
// types and obsolete mark. ServiceContracts() is generated from
// sdk/core/contract/services.table together with the interfaces themselves
// (sdk/core/services/<IName>.h), so the proxies, the dispatch and the
// registry read the one table instead of spelling names in code.

#include "sdk/core/NativeAlias.h"
#include "sdk/core/NativeProxyMethodAttribute.h"
#include "sdk/core/ServiceType.h"

#include <optional>
#include <span>
#include <string_view>

namespace Quillon::BrennSDK::Services::PresetObject {

// Service: public, named to the native side by its alias. Listener:
// implemented by the caller, called back by its operations' own names.
// Internal: between in-process services, never bridged.
enum class InterfaceKind { Service, Listener, Internal };

// None: returns nothing (a bridge call answers CrossVoid and is discarded);
// Awaitable: an IAwaitable<T>; Value: a value at once; Action: a callable.
enum class ResultKind { None, Awaitable, Value, Action };

struct ParameterContract {
    std::string_view Name; // "platform"
    std::string_view Type; // as the contract writes it: "string", "List<string>"
    // A listener or a callable: handed to the native side as a reference object.
    bool ByReference = false;
};

struct OperationContract {
    std::string_view Operation; // "GetBindingList"
    // The native method name of a service operation ("getBindingList");
    // absent where the native side uses the operation's own name (listener
    // operations and bare ones) or never sees it (internal interfaces).
    std::optional<Brenn::Base::ExportHelper::NativeProxyMethodAttribute> Method;
    ResultKind Result = ResultKind::None;
    std::string_view ResultType; // "" when it returns nothing
    std::span<const ParameterContract> Parameters;
    std::string_view Obsolete; // its own mark or its interface's; "" when none
};

struct ServiceContract {
    std::string_view InterfaceName;    // "IAccountService"
    std::string_view FullName;         // "Quillon.BrennSDK.Services.IAccountService"
    InterfaceKind Kind = InterfaceKind::Service;
    std::optional<NativeAlias> Alias;  // services only: "AccountService"
    std::string_view Base;             // the interface it extends, "" when none
    std::string_view Obsolete;         // "" when the interface is not marked
    std::span<const OperationContract> Operations; // slot order

    // The service kind of the interface: the one whose name prefixed with "I"
    // equals the interface's name, ignoring case (nullopt for IUpdateServcie,
    // the listeners and most internal interfaces).
    std::optional<Types::ServiceType> Type() const { return Types::ServiceTypeName::ForInterface(InterfaceName); }

    const OperationContract* FindOperation(std::string_view operation) const {
        for (const auto& entry : Operations) {
            if (entry.Operation == operation) return &entry;
        }
        return nullptr;
    }

    // The name the native side calls or answers for an operation: its native
    // method name, or its own name for listener and bare operations; nullopt
    // for internal interfaces and unknown operations.
    std::optional<std::string_view> NativeMethodName(std::string_view operation) const {
        const OperationContract* entry = FindOperation(operation);
        if (!entry || Kind == InterfaceKind::Internal) return std::nullopt;
        return entry->Method ? entry->Method->Alias : entry->Operation;
    }

    // The first operation (slot order) that a native method name calls; two
    // operations may share one ("shareAppMessage"). Nullopt when none does.
    std::optional<std::string_view> OperationForNativeName(std::string_view nativeName) const {
        if (Kind == InterfaceKind::Internal) return std::nullopt;
        for (const auto& entry : Operations) {
            if ((entry.Method ? entry.Method->Alias : entry.Operation) == nativeName) return entry.Operation;
        }
        return std::nullopt;
    }
};

// Every interface of the contract table, in table order (generated).
std::span<const ServiceContract> ServiceContracts();

// The contract of an interface by its name; null when the table has none.
const ServiceContract* FindServiceContract(std::string_view interfaceName);

} // namespace Quillon::BrennSDK::Services::PresetObject
