#pragma once
// The client's whole run: parse options, boot the engine, run frames, stop.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace App {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
// A boot file is a few settings; a bigger one is a wrong path (or a device
// such as /dev/zero, which would never end) and is refused unread.
constexpr size_t kMaxBootFileBytes = 1024 * 1024;

// Returns the process exit code. Messages go to out (help, summary) and err
// (errors). Runs on the calling thread, which becomes the main thread.
int RunClient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Asks a running client to stop after the current frame, as Application.Quit
// would. Async-signal-safe (the executable calls it from SIGINT/SIGTERM).
void RequestClientStop() noexcept;

} // namespace App
