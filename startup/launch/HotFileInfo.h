#pragma once
// Launch::HotFileInfo: one line of a hot-update list "files.bin"
// ("version;path;md5;size"): the hot version in which the file last changed,
// its path relative to the patch folder (and to the version folder on the
// server), the hex MD5 of its content and its size in bytes.

#include <cstdint>
#include <string>

namespace Launch {

struct HotFileInfo {
    static constexpr const char* TypeName = "Launch.HotFileInfo";

    std::string Version;
    std::string Path;
    std::string Md5;
    int32_t ByteSize = 0;

    friend bool operator==(const HotFileInfo&, const HotFileInfo&) = default;
};

} // namespace Launch
