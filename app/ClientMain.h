#pragma once
// The client's whole run: parse options, boot the engine, run frames, stop.

#include <iosfwd>
#include <string>
#include <vector>

namespace App {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

// Returns the process exit code. Messages go to out (help) and err (errors).
int RunClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace App
