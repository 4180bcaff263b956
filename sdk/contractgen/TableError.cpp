/*
 * Joins file, line and reason, as in "services.table:12: unbalanced parentheses".
 */
#include "sdk/contractgen/TableError.h"

namespace Sdk::ContractGen {

std::string FormatError(const std::string& file, const TableError& error) {
    return file + ":" + std::to_string(error.Line) + ": " + error.Reason;
}

} // namespace Sdk::ContractGen
