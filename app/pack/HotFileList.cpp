/*
 * Converts the hot-update list between entries in memory and its file form, gzip over one text
 * line per file. Encode sorts and formats the entries, then compresses them; Decode undoes the
 * compression and hands the text to Parse. The text has no escaping, so PathFault is the test a
 * path should pass before it is listed.
 */
#include "app/pack/HotFileList.h"

#include "app/pack/PackError.h"

#include "foundation/zipping/GZipCodec.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/StringUtil.h"
#include "startup/launch/HotFileListPaths.h"

#include <algorithm>
#include <charconv>

namespace App::Pack {

namespace {

constexpr size_t kFieldCount = 4;

} // namespace

// Returns an empty string for a usable path, else the reason. A separator in the path would shift
// the fields: "a;b" would be read back as path "a" with MD5 "b".
std::string HotFileList::PathFault(std::string_view path) {
    if (path.find(kSeparator) != std::string_view::npos)
        return "path '" + std::string(path) + "' holds '" + kSeparator + "', which separates the fields of files.bin";
    if (std::string why = Launch::HotFileListPaths::CheckPath(path); !why.empty())
        return why + ", which the client refuses in files.bin";
    return {};
}

// Takes the entries by value so that sorting leaves the caller's order alone. Sorting makes the
// text independent of the order of entries with distinct paths.
std::string HotFileList::Format(std::vector<HotFileEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const HotFileEntry& a, const HotFileEntry& b) { return a.path < b.path; });
    std::string text;
    for (const HotFileEntry& entry : entries) {
        text += entry.version;
        text += kSeparator;
        text += entry.path;
        text += kSeparator;
        text += entry.md5;
        text += kSeparator;
        text += std::to_string(entry.size);
        text += '\n';
    }
    return text;
}

std::vector<uint8_t> HotFileList::Encode(const std::vector<HotFileEntry>& entries) {
    const std::string text = Format(entries);
    return Zipping::GZipCodec::Compress(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<HotFileEntry> HotFileList::Parse(std::string_view text, const std::string& source) {
    std::vector<HotFileEntry> entries;
    size_t lineNumber = 0;
    for (const std::string& rawLine : System::StringUtil::Split(text, '\n')) {
        // Counted before the blank check, so skipped lines still count in error messages.
        ++lineNumber;
        const std::string line = System::StringUtil::TrimEnd(rawLine, "\r");
        if (System::StringUtil::Trim(line).empty()) continue;
        const std::vector<std::string> fields = System::StringUtil::Split(line, kSeparator);
        const std::string where = source + " line " + std::to_string(lineNumber);
        // Fields after the fourth are ignored.
        if (fields.size() < kFieldCount)
            throw PackError(where + ": expected version;path;md5;size, got '" + line + "'");
        HotFileEntry entry{fields[0], fields[1], fields[2], 0};
        const std::string& size = fields[3];
        const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), entry.size);
        // The number must fill the whole field: "12" passes, while "12a", "-1", an empty field and
        // an overflowing value are refused.
        if (error != std::errc() || end != size.data() + size.size() || entry.size < 0)
            throw PackError(where + ": size '" + size + "' is not a byte count");
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<HotFileEntry> HotFileList::Decode(std::span<const uint8_t> bytes, const std::string& source) {
    std::vector<uint8_t> text;
    try {
        text = Zipping::GZipCodec::Decompress(bytes);
    } catch (const System::Exception&) {
        text.assign(bytes.begin(), bytes.end()); // plain text, as the client also accepts
    }
    // Parse runs outside the try block, so its errors reach the caller.
    return Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), source);
}

} // namespace App::Pack
