// kiln-contractgen: the contract table to C++ (see ContractGen.h).

#include "sdk/contractgen/ContractGen.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Sdk::ContractGen::Run(args, std::cout, std::cerr);
}
