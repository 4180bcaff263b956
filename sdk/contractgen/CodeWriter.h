#pragma once
// Text of the generated files: one header per interface (an abstract class
// with pure virtual operations in slot order) and the contract data of every
// interface (ServiceContracts()).

#include "sdk/contractgen/ContractTable.h"
#include "sdk/contractgen/TypeMap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sdk::ContractGen {

// An operation as C++ declares it.
struct CppParameter {
    std::string Spelling; // the type without const or reference
    bool ByValue = false;
    std::string Name;
};
struct CppOperation {
    std::string Result; // "void" when it returns nothing
    std::vector<CppParameter> Parameters;

    // "const std::optional<std::string>& platform, int32_t type"
    std::string ParameterList() const;
};

CppOperation CppOperationOf(const TypeMap& types, const Operation& op, Includes& includes);

// "::Quillon::BrennSDK::Services::IAccountService".
std::string QualifiedName(const Interface& iface);
// The name the native side calls a service or listener operation by: its
// native method name, or its own name (listener and bare operations).
std::string NativeMethodOf(const Interface& iface, const Operation& op);
// "Bind(string platform) -> IAwaitable<CrossVoid>", as the table writes it.
std::string SignatureText(const Operation& op);
// A C++ string literal.
std::string Quote(std::string_view text);
// The generated-file note every output starts with.
extern const char* const GeneratedNote;

// Paths relative to the output folder, as the build includes them.
std::string InterfaceHeaderPath(const Interface& iface);
inline constexpr const char* ContractDataPath = "sdk/core/services/ServiceContracts.cpp";

std::string WriteInterfaceHeader(const ContractTable& table, const TypeMap& types, const Interface& iface);
std::string WriteContractData(const ContractTable& table, const TypeMap& types);

} // namespace Sdk::ContractGen
