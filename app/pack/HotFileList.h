#pragma once
// HotFileList: the hot-update list "files.bin": gzip of UTF-8 text, one line
// per file, fields separated by ";":
//
//   version;path;md5;size
//
// version: the hot version in which the file last changed; path: relative
// to the patch folder ("lua/main.ab", "Android.ab"); md5: lowercase hex of
// the file; size: its bytes (32-bit). Lines end with a line feed and are in
// ordinal order of their paths.
//
// Reading (for --previous) takes gzip or plain text and ignores fields after
// the fourth, as the client does; a line with fewer than four fields or a
// size that is not a byte count is a PackError naming the line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace App::Pack {

struct HotFileEntry {
    std::string version;
    std::string path;
    std::string md5;
    int64_t size = 0;
};

class HotFileList {
public:
    static constexpr const char* kFileName = "files.bin";
    static constexpr char kSeparator = ';';

    // Why `path` can't stand in the list as the client reads it back, or
    // empty: it holds the field separator, or something the client refuses
    // in a listed path (Launch::HotFileListPaths::CheckPath).
    static std::string PathFault(std::string_view path);

    static std::string Format(std::vector<HotFileEntry> entries);
    static std::vector<uint8_t> Encode(const std::vector<HotFileEntry>& entries);

    // `source` names the list in errors.
    static std::vector<HotFileEntry> Parse(std::string_view text, const std::string& source);
    static std::vector<HotFileEntry> Decode(std::span<const uint8_t> bytes, const std::string& source);
};

} // namespace App::Pack
