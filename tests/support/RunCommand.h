#pragma once
// Runs a shell command of a test tool (djpeg, oggenc, ...) and returns what
// it wrote to stdout; empty when it could not run. Stderr is dropped.

#include <cstdio>
#include <string>

namespace KilnTests {

inline std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

} // namespace KilnTests
