#pragma once
// PackTool: kiln-pack's command line around ContentPacker. Prints the
// summary to `out` (unless --quiet), warnings and errors to `err`, and
// returns the exit status: 0 on success, 2 for any error (a bad command
// line, a content fault, a failed write), always with a message that names
// what to fix. Key material read with --keys is used for this run only and
// never printed.

#include <iosfwd>
#include <span>
#include <string>

namespace App::Pack {

class PackTool {
public:
    static constexpr int kExitSuccess = 0;
    static constexpr int kExitError = 2;

    // `args` without the program name.
    static int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err);
};

} // namespace App::Pack
