#pragma once
// Launch::HotFileListScan: the missing-file check's look at the patch folder.
// It walks the saved hot-update list and finds the first listed file that is
// missing or damaged: not a plain file (a link is not followed), with
// checkSize a length other than the listed size, with checkMd5 an MD5 other
// than the listed one (letter case ignored). Lines whose version is not above
// the packaged hot version are skipped: the packaged bundles serve them.
//
// The list is read as HotFileListParser reads it. An empty list, and a list
// that can't be trusted (malformed, a version that is not a whole number, a
// path that would read outside the patch folder), count as damaged: the saved
// list can't vouch for the folder.
//
// Runs on any thread; it reads only the text and the files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Launch {

class HotFileListScan {
public:
    struct Options {
        std::string patchRoot;
        // The packaged hot version as a number.
        int64_t baseVersion = 0;
        bool checkMd5 = false;
        bool checkSize = false;
    };

    struct Result {
        bool missing = false;
        // What was found (empty when nothing was).
        std::string reason;
    };

    static Result Run(std::string_view listText, const Options& options);

    // The version as a whole number (white space around it allowed), 0 when it is none.
    static int64_t BaseVersionOf(const std::optional<std::string>& hotVer);
    static std::optional<int64_t> ParseVersion(std::string_view version);
};

} // namespace Launch
