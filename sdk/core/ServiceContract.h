#pragma once
// A service interface's names as the native side knows them, as data: the
// service alias and, in slot order, each operation with its native method
// name. Generated proxies and the bridge read these tables instead of
// spelling names in code; the tables of the service interfaces fill them
// with NativeAlias::ForInterface and NativeProxyMethodAttribute::ForOperation
// except where a contract names an operation otherwise.

#include "sdk/core/NativeAlias.h"
#include "sdk/core/NativeProxyMethodAttribute.h"
#include "sdk/core/ServiceType.h"

#include <optional>
#include <span>
#include <string_view>

namespace Quillon::BrennSDK::Services::PresetObject {

struct OperationAlias {
    std::string_view Operation;                              // "GetBindingList"
    Brenn::Base::ExportHelper::NativeProxyMethodAttribute Method; // "getBindingList"
};

struct ServiceContract {
    std::string_view InterfaceName;            // "IAccountService"
    NativeAlias Alias;                         // "AccountService"
    std::span<const OperationAlias> Operations; // slot order

    // The service kind of the interface (nullopt for e.g. "IUpdateServcie").
    std::optional<Types::ServiceType> Kind() const { return Types::ServiceTypeName::ForInterface(InterfaceName); }

    // Native method name of an operation; nullopt when the contract has none.
    std::optional<std::string_view> NativeMethodName(std::string_view operation) const {
        for (const auto& entry : Operations) {
            if (entry.Operation == operation) return entry.Method.Alias;
        }
        return std::nullopt;
    }

    // The operation that a native method name calls; nullopt when none does.
    std::optional<std::string_view> OperationForNativeName(std::string_view nativeName) const {
        for (const auto& entry : Operations) {
            if (entry.Method.Alias == nativeName) return entry.Operation;
        }
        return std::nullopt;
    }
};

} // namespace Quillon::BrennSDK::Services::PresetObject
