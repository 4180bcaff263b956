#pragma once
// Sdk::HostFileName: the check a file name passes before a host facade hands
// it to its host's file system. Names come from scripts and may come from
// outside (a share's query), so a name must stay inside the host's file
// root: not empty, not absolute, no ".." above the root, no NUL, and not the
// root itself ("a/.."). Backslashes count as separators.

#include <string>
#include <string_view>

namespace Sdk {

class HostFileName {
public:
    // Empty when the name is fit; else why not.
    static std::string Fault(std::string_view name);
};

} // namespace Sdk
