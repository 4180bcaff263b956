// include_check [--units] ROOT: the include check over the tree at ROOT
// (IncludeCheck.h). Prints each finding as "file:line: message" and exits 1
// when there is one, 2 when the layer table can't be read. --units lists the
// circles of units instead.

#include "IncludeCheck.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    bool units = false;
    std::string root;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--units") units = true;
        else if (root.empty() && !arg.empty() && arg.front() != '-') root = arg;
        else usage = true;
    }
    if (usage || root.empty()) {
        std::cerr << "usage: include_check [--units] ROOT\n";
        return 2;
    }
    const IncludeCheck::LayerTable table = IncludeCheck::ReadLayerTable(root);
    if (!table.error.empty()) {
        std::cerr << "include_check: " << table.error << "\n";
        return 2;
    }
    if (units) {
        const auto circles = IncludeCheck::UnitCircles(root, table);
        for (const auto& circle : circles) {
            std::cout << "unit circle:";
            for (const std::string& unit : circle) std::cout << " " << unit;
            std::cout << "\n";
        }
        return circles.empty() ? 0 : 1;
    }
    const auto findings = IncludeCheck::Check(root, table);
    for (const IncludeCheck::Finding& finding : findings) std::cout << IncludeCheck::Describe(finding) << "\n";
    if (!findings.empty()) std::cerr << "include_check: " << findings.size() << " upward includes or circles\n";
    return findings.empty() ? 0 : 1;
}
