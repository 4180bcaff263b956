// kiln-pack: builds a content folder into the client's asset bundles and
// hot-update lists (app/pack/PackTool.h).

#include "app/pack/PackTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return App::Pack::PackTool::Run(args, std::cout, std::cerr);
}
