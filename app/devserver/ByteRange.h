#pragma once
// ByteRange: the one "Range: bytes=..." form a resuming downloader sends,
// read against the size of the file it asks for.
//
//   bytes=A-B   bytes A..B (B past the end is cut to the last byte)
//   bytes=A-    from A to the end
//   bytes=-N    the last N bytes (the whole file when N >= size)
//
// A header that is not of this form (another unit, several ranges, bad
// numbers, B < A) is ignored, as HTTP allows: the whole file is served. A
// well-formed range that selects nothing (A at or past the end, a suffix of
// 0, any range of an empty file) is unsatisfiable: 416.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace App::DevServer {

struct ByteRange {
    enum class Kind { Whole, Partial, Unsatisfiable };

    Kind kind = Kind::Whole;
    uint64_t first = 0; // Partial: first byte served
    uint64_t last = 0;  // Partial: last byte served (inclusive)

    uint64_t Length() const noexcept { return kind == Kind::Partial ? last - first + 1 : 0; }
    // "bytes A-B/SIZE" for 206, "bytes */SIZE" for 416.
    std::string ContentRange(uint64_t size) const;

    // `header` is the Range header's value, nullopt when the request has none.
    static ByteRange Select(const std::optional<std::string>& header, uint64_t size);
};

} // namespace App::DevServer
