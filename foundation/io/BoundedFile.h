#pragma once
// Reads a whole file that must stay small (a boot file, a key file). At most
// one byte past the limit is read, so a wrong path (a device such as
// /dev/zero, an endless pipe, a huge file) costs neither unbounded memory nor
// time; a file over the limit is refused, never cut short. The bytes land in
// one buffer that is never grown, so no stray copy of a secret is left in
// freed memory.
//
// Never throws. Thread-safe (no state).

#include <cstddef>
#include <string>

namespace System::IO {

class BoundedFile {
public:
    enum class Fault { None, Unreadable, TooLarge };

    struct Result {
        std::string bytes;
        Fault fault = Fault::None;
        // Why not, without the path ("it is a folder", the system's message,
        // "it has more than N bytes"); empty when read.
        std::string error;

        explicit operator bool() const noexcept { return fault == Fault::None; }
    };

    static Result Read(const std::string& path, size_t maxBytes) noexcept;
};

} // namespace System::IO
