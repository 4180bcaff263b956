#pragma once
// kiln-contractgen: reads the contract table and writes the generated
// interfaces and contract data under an output folder.
//
//   kiln-contractgen <services.table> <output folder>
//
// Exit codes: 0 written (or already up to date), 1 the table has faults
// (each reported as "<table>:<line>: <reason>", nothing written), 2 wrong
// arguments or a file that cannot be read or written.

#include <iosfwd>
#include <string>
#include <vector>

namespace Sdk::ContractGen {

inline constexpr int ExitTableFault = 1;
inline constexpr int ExitUsage = 2;

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace Sdk::ContractGen
