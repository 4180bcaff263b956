#include "app/ClientMain.h"

#include "app/ClientOptions.h"

#include <ostream>

namespace App {

int RunClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ParseResult parsed = ParseClientOptions(args);
    if (!parsed.options) {
        err << "kiln-client: " << parsed.error << "\n" << ClientUsage();
        return kExitUsage;
    }
    if (parsed.options->help) {
        out << ClientUsage();
        return kExitOk;
    }
    return kExitOk;
}

} // namespace App
