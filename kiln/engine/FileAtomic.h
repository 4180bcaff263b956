#pragma once
// All-or-nothing file replacement: the content goes to "<path>.tmp" in the
// same folder, is flushed to disk (fsync), then renamed over the target. A
// crash or a failed write leaves either the old file or the new one, never a
// mix. Writers of the same path inside this process are serialised; two
// processes writing the same file are not supported (they share the temp name).
// The new file is readable and writable by its owner only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace KilnEngine {

class FileAtomic {
public:
    struct Result {
        bool ok = false;
        // What failed and where ("open temp file /a/b.tmp: Is a directory"); empty on success.
        std::string error;
        explicit operator bool() const { return ok; }
    };

    // The parent folder must exist. Never throws for I/O failures.
    static Result WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes);
    static Result WriteAllText(const std::string& path, std::string_view text);

    // The temp file a write of `path` goes through.
    static std::string TempPathFor(const std::string& path);

    // Writes all of `data` to `fd`, retrying short and interrupted writes;
    // false with `err` = errno on failure. For writers that stream into
    // their own temp file.
    static bool WriteFully(int fd, const uint8_t* data, size_t size, int& err);

    static constexpr std::string_view TempSuffix = ".tmp";
};

} // namespace KilnEngine
