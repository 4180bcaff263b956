/*
 * Checks the files of the patch folder against the saved list and stops at the first thing wrong.
 * Run parses the text, passes over entries the packaged version covers, and tests the others from
 * cheap to costly: kind of file, then length, then MD5. BaseVersionOf is meant to supply
 * Options::baseVersion, using the same ParseVersion that reads the entries, so both numbers follow
 * one rule.
 */
#include "startup/launch/HotFileListScan.h"

#include "foundation/helper/Util.h"
#include "kiln/base/Exceptions.h"
#include "startup/launch/HotFileListParser.h"
#include "startup/launch/HotFileListPaths.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Launch {

namespace {

namespace fs = std::filesystem;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values other than EOF, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

HotFileListScan::Result Found(std::string reason) { return HotFileListScan::Result{true, std::move(reason)}; }

} // namespace

std::optional<int64_t> HotFileListScan::ParseVersion(std::string_view version) {
    while (!version.empty() && IsSpace(version.front())) version.remove_prefix(1);
    while (!version.empty() && IsSpace(version.back())) version.remove_suffix(1);
    // std::from_chars takes no '+', so one is dropped. A '-' passes, so "-5" is a valid version
    // here, while "1.2" stops at the dot and gives nullopt.
    if (!version.empty() && version.front() == '+') version.remove_prefix(1);
    if (version.empty() || version.front() == '+') return std::nullopt;
    int64_t value = 0;
    const auto [end, failure] = std::from_chars(version.data(), version.data() + version.size(), value);
    if (failure != std::errc() || end != version.data() + version.size()) return std::nullopt;
    return value;
}

int64_t HotFileListScan::BaseVersionOf(const std::optional<std::string>& hotVer) {
    if (!hotVer) return 0;
    // A version that can't be read counts as 0, so entries with a version above 0 are then checked
    // instead of skipped.
    return ParseVersion(*hotVer).value_or(0);
}

HotFileListScan::Result HotFileListScan::Run(std::string_view listText, const Options& options) {
    if (listText.empty()) return Found("no saved list");
    std::string why;
    const std::optional<HotFileList> list = HotFileListParser::TryParse(listText, &why);
    if (!list) return Found("the saved list can't be read: " + why);
    for (const HotFileInfo& entry : *list) {
        const std::optional<int64_t> version = ParseVersion(entry.Version);
        if (!version) return Found("version '" + entry.Version + "' of '" + entry.Path + "' is not a whole number");
        // With a base version of 120, an entry of version 120 is skipped and one of 121 is
        // checked.
        if (*version <= options.baseVersion) continue;
        const std::optional<std::string> file = HotFileListPaths::ResolveInside(options.patchRoot, entry.Path, &why);
        if (!file) return Found(why);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(*file, ec);
        // ec needs no test of its own: a failed look never yields a regular file. Links and
        // folders end here too.
        if (!fs::is_regular_file(status)) return Found("'" + *file + "' is missing");
        if (options.checkSize) {
            const uintmax_t length = fs::file_size(*file, ec);
            // Tested before the comparison, because on failure length holds the largest value
            // instead of a size.
            if (ec) return Found("can't measure '" + *file + "': " + ec.message());
            // The parser admits no negative size, so the cast keeps the value.
            if (length != static_cast<uintmax_t>(entry.ByteSize)) {
                return Found("'" + *file + "' has " + std::to_string(length) + " bytes, the list " +
                             std::to_string(entry.ByteSize));
            }
        }
        if (options.checkMd5) {
            std::string md5;
            try {
                // Comes last because it has to read the file's content.
                md5 = Helper::Util::GenFileMD5(*file);
            } catch (...) {
                return Found("can't read '" + *file + "': " + System::DescribeException(std::current_exception()));
            }
            if (!EqualsIgnoreCase(md5, entry.Md5)) return Found("'" + *file + "' has MD5 " + md5 + ", the list " + entry.Md5);
        }
    }
    return {};
}

} // namespace Launch
