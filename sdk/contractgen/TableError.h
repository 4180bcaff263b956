#pragma once
// A fault in the contract table, reported as "<file>:<line>: <reason>" so
// build logs and editors point at the line.

#include <string>
#include <vector>

namespace Sdk::ContractGen {

struct TableError {
    int Line = 0;
    std::string Reason;
};

// Every fault found, in line order; the table is only written out when empty.
using TableErrors = std::vector<TableError>;

std::string FormatError(const std::string& file, const TableError& error);

} // namespace Sdk::ContractGen
