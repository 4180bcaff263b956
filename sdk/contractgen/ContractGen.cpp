/*
 * Turns one table file into generated headers and contract data. The text is parsed into
 * interfaces and then type-checked, and only a table without faults reaches the writers. Faults go
 * to err one per line, and a run that changes no file prints nothing.
 */
#include "sdk/contractgen/ContractGen.h"

#include "sdk/contractgen/CodeWriter.h"
#include "sdk/contractgen/ContractTable.h"
#include "sdk/contractgen/OutputFolder.h"
#include "sdk/contractgen/TypeMap.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <ostream>

namespace Sdk::ContractGen {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "usage: kiln-contractgen <services.table> <output folder>\n";
        return ExitUsage;
    }
    const std::string& tablePath = args[0];
    std::ifstream in(tablePath, std::ios::binary);
    if (!in) {
        err << "kiln-contractgen: cannot read " << tablePath << "\n";
        return ExitUsage;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    TableErrors errors;
    ContractTable table = ParseContractTable(text, errors);
    TypeMap types(table);
    // Types are checked only in a table that parsed without a fault; otherwise an interface
    // dropped for its faulty header would be reported again as an unknown type wherever it is
    // used.
    if (errors.empty()) types.Check(errors);
    if (!errors.empty()) {
        for (const TableError& error : errors) err << FormatError(tablePath, error) << "\n";
        return ExitTableFault;
    }

    // A failed write ends the run. Files written before it stay, and the next run skips those
    // whose content still matches.
    try {
        OutputFolder folder(args[1]);
        int written = 0;
        for (const Interface& iface : table.Interfaces) {
            written += folder.Write(InterfaceHeaderPath(iface), WriteInterfaceHeader(table, types, iface)) ? 1 : 0;
        }
        written += folder.Write(ContractDataPath, WriteContractData(table, types)) ? 1 : 0;
        if (written > 0) {
            out << "kiln-contractgen: " << table.Interfaces.size() << " interfaces, " << written << " file"
                << (written == 1 ? "" : "s") << " written\n";
        }
    } catch (const std::exception& e) {
        err << "kiln-contractgen: " << e.what() << "\n";
        return ExitUsage;
    }
    return 0;
}

} // namespace Sdk::ContractGen
