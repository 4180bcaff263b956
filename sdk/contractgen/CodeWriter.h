#pragma once
// Text of the generated files: one header per interface (an abstract class
// with pure virtual operations in slot order) and the contract data of every
// interface (ServiceContracts()).

#include "sdk/contractgen/ContractTable.h"
#include "sdk/contractgen/TypeMap.h"

#include <string>

namespace Sdk::ContractGen {

// Paths relative to the output folder, as the build includes them.
std::string InterfaceHeaderPath(const Interface& iface);
inline constexpr const char* ContractDataPath = "sdk/core/services/ServiceContracts.cpp";

std::string WriteInterfaceHeader(const ContractTable& table, const TypeMap& types, const Interface& iface);
std::string WriteContractData(const ContractTable& table, const TypeMap& types);

} // namespace Sdk::ContractGen
