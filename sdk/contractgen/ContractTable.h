#pragma once
// The contract table as read from sdk/core/contract/services.table: its
// interfaces in table order, each with its operations in slot order, types
// still in the table's notation. ParseContractTable checks everything that
// needs no type knowledge (syntax, names, duplicates, native-name marks);
// TypeMap checks the types.

#include "sdk/contractgen/TableError.h"
#include "sdk/contractgen/TypeExpr.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk::ContractGen {

// service: a public service (native alias, native method names);
// listener: implemented by the caller, called back by its own operation names;
// internal: between in-process services only, never bridged.
enum class InterfaceKind { Service, Listener, Internal };

struct Parameter {
    TypeExpr Type;
    std::string Name;
};

struct Operation {
    int Line = 0;
    std::string Name;
    std::vector<Parameter> Parameters;
    std::optional<TypeExpr> Result; // none: returns nothing
    std::optional<std::string> Native; // native=<name>
    bool Bare = false;                 // called by its own name
    std::string Obsolete;              // its own mark, "" when none
};

struct Interface {
    int Line = 0;
    InterfaceKind Kind = InterfaceKind::Service;
    std::string Name;
    std::string Base; // "" when it extends no other interface
    std::string Obsolete;
    std::vector<Operation> Operations;
};

struct ContractTable {
    std::vector<Interface> Interfaces;

    const Interface* Find(std::string_view name) const;
};

ContractTable ParseContractTable(std::string_view text, TableErrors& errors);

// C++ namespace ("Quillon::BrennSDK::Services") and its dotted form of a kind.
std::string_view NamespaceOf(InterfaceKind kind);
std::string DottedNamespaceOf(InterfaceKind kind);

// The default native method name: the first letter in lower case.
std::string DefaultNativeName(std::string_view operation);

} // namespace Sdk::ContractGen
