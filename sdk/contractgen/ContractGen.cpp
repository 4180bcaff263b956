#include "sdk/contractgen/ContractGen.h"

#include "sdk/contractgen/BridgeWriter.h"
#include "sdk/contractgen/CodeWriter.h"
#include "sdk/contractgen/ContractTable.h"
#include "sdk/contractgen/OutputFolder.h"
#include "sdk/contractgen/TypeMap.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <ostream>
#include <utility>

namespace Sdk::ContractGen {

namespace {

// The files of one part, relative path -> content.
using Outputs = std::vector<std::pair<std::string, std::string>>;

Outputs CoreOutputs(const ContractTable& table, const TypeMap& types) {
    Outputs outputs;
    for (const Interface& iface : table.Interfaces) {
        outputs.emplace_back(InterfaceHeaderPath(iface), WriteInterfaceHeader(table, types, iface));
    }
    outputs.emplace_back(ContractDataPath, WriteContractData(table, types));
    return outputs;
}

Outputs BridgeOutputs(const ContractTable& table, const TypeMap& types) {
    Outputs outputs;
    for (const Interface& iface : table.Interfaces) {
        if (iface.Kind != InterfaceKind::Service) continue;
        outputs.emplace_back(ProxyHeaderPath(iface), WriteProxyHeader(table, types, iface));
        outputs.emplace_back(ProxySourcePath(iface), WriteProxySource(table, types, iface));
    }
    outputs.emplace_back(InterfaceMethodsPath, WriteInterfaceMethods(table));
    outputs.emplace_back(InterfaceDispatchPath, WriteInterfaceDispatch(table, types));
    outputs.emplace_back(ServiceMapPath, WriteServiceMap(table));
    outputs.emplace_back(NativeSkeletonsPath, WriteNativeSkeletons(table));
    return outputs;
}

} // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths = args;
    bool bridge = !paths.empty() && paths.front() == BridgeOption;
    if (bridge) paths.erase(paths.begin());
    if (paths.size() != 2) {
        err << "usage: kiln-contractgen [" << BridgeOption << "] <services.table> <output folder>\n";
        return ExitUsage;
    }
    const std::string& tablePath = paths[0];
    std::ifstream in(tablePath, std::ios::binary);
    if (!in) {
        err << "kiln-contractgen: cannot read " << tablePath << "\n";
        return ExitUsage;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    TableErrors errors;
    ContractTable table = ParseContractTable(text, errors);
    TypeMap types(table);
    if (errors.empty()) types.Check(errors);
    if (!errors.empty()) {
        for (const TableError& error : errors) err << FormatError(tablePath, error) << "\n";
        return ExitTableFault;
    }

    try {
        OutputFolder folder(paths[1]);
        int written = 0;
        for (const auto& [path, content] : bridge ? BridgeOutputs(table, types) : CoreOutputs(table, types)) {
            written += folder.Write(path, content) ? 1 : 0;
        }
        if (written > 0) {
            out << "kiln-contractgen: " << table.Interfaces.size() << " interfaces, " << written << " file"
                << (written == 1 ? "" : "s") << " written" << (bridge ? " for the bridge" : "") << "\n";
        }
    } catch (const std::exception& e) {
        err << "kiln-contractgen: " << e.what() << "\n";
        return ExitUsage;
    }
    return 0;
}

} // namespace Sdk::ContractGen
