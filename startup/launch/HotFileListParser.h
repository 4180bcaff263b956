#pragma once
// Launch::HotFileListParser: reads a hot-update list "files.bin". The list is
// gzip of UTF-8 text (plain text is accepted), one file per line:
//
//   version;path;md5;size
//
// Lines end with a line feed; a carriage return before it is dropped. Empty
// lines and lines with fewer than four fields are skipped, fields after the
// fourth are ignored. A list that can't be trusted is refused whole, never
// half read: a size that is not a whole number from 0 to 2^31-1, a path
// listed twice, an MD5 that is not 32 hex digits, or a path or version that
// HotFileListPaths refuses (so no entry can lead outside the patch folder).
//
// Thread-safe (no state).

#include "startup/launch/HotFileList.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Launch {

class HotFileListParser {
public:
    static constexpr char kSeparator = ';';
    static constexpr size_t kFieldCount = 4;
    static constexpr size_t kMd5HexDigits = 32;

    // A list's bytes as text.
    struct DecodedText {
        std::string text;
        // Not gzip: the bytes were taken as they are.
        bool plain = false;
        // Why the bytes were not gzip (set when plain).
        std::string gzipError;
    };

    // Gunzipped when the bytes are whole gzip, else the bytes themselves;
    // ill-formed UTF-8 reads as U+FFFD either way.
    static DecodedText Decode(std::span<const uint8_t> bytes);

    // The list of the text, or nullopt with the reason (naming the line) in *error.
    static std::optional<HotFileList> TryParse(std::string_view text, std::string* error = nullptr);

    // The size field as a byte count (white space around it allowed), or nullopt.
    static std::optional<int32_t> ParseSize(std::string_view field);
};

} // namespace Launch
