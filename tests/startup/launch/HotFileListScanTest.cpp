// The missing-file scan over a saved list and a temp patch folder.

#include "startup/launch/HotFileListScan.h"

#include "startup/launch/HotFileTestSupport.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

namespace {

using HotFileTests::Line;
using Launch::HotFileListScan;

struct ScanCase {
    const char* name;
    // The saved list, given the content of "a.ab" ("content").
    std::string list;
    // Set up the folder (a.ab holds "content" unless this changes it).
    std::function<void(KilnTests::ScratchFolder&)> arrange;
    bool checkSize;
    bool checkMd5;
    // Also true when the list itself can't be used: when it is empty or has a line that can't be
    // read.
    bool missing;
    friend std::ostream& operator<<(std::ostream& out, const ScanCase& c) { return out << c.name; }
};

// Both entries are at version 5, one above the base version 4 that the test sets, so both are
// looked at.
const std::string kListed = Line("5", "a.ab", "content") + Line("5", "lua/b.ab", "bee");

void Nothing(KilnTests::ScratchFolder&) {}

class MissingFileScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(MissingFileScan, FindsMissingAndDamagedFilesAboveThePackagedVersion) {
    const ScanCase& c = GetParam();
    // Each case gets its own folder with both listed files in place; arrange then changes it
    // before the scan runs.
    KilnTests::ScratchFolder folder{"hot-scan"};
    folder.Write("patch/a.ab", "content");
    folder.Write("patch/lua/b.ab", "bee");
    c.arrange(folder);
    HotFileListScan::Options options;
    options.patchRoot = folder.File("patch");
    // Entries up to this version count as packaged and needn't be in the folder: gone.ab at
    // version 4 or 3 isn't missed, while entries at 5 are checked.
    options.baseVersion = 4;
    options.checkSize = c.checkSize;
    options.checkMd5 = c.checkMd5;
    const HotFileListScan::Result result = HotFileListScan::Run(c.list, options);
    EXPECT_EQ(result.missing, c.missing) << result.reason;
    EXPECT_EQ(result.reason.empty(), !c.missing);
}

// Removes the file of the second entry, so the scan has to go on past a good first one.
void Remove(KilnTests::ScratchFolder& f) { std::filesystem::remove(f.File("patch/lua/b.ab")); }
// 8 bytes where the list says 7.
void Longer(KilnTests::ScratchFolder& f) { f.Write("patch/a.ab", "content!"); }
// Still 7 bytes, so the size check passes and the MD5 is what shows the change.
void SameSizeOtherBytes(KilnTests::ScratchFolder& f) { f.Write("patch/a.ab", "CONTENT"); }
// The linked file has the listed size and MD5, so the link itself is what makes the scan report
// it. The old file is removed first because create_symlink fails on a name that exists.
void LinkOut(KilnTests::ScratchFolder& f) {
    f.Write("elsewhere/a.ab", "content");
    std::filesystem::remove(f.File("patch/a.ab"));
    std::filesystem::create_symlink(f.File("elsewhere/a.ab"), f.File("patch/a.ab"));
}

// Some rows repeat the same damage with fewer checks: the longer a.ab is found with checkSize and
// passes without it, and the changed bytes are found with checkMd5 and pass on size alone. A list
// with an unreadable number or a path outside the folder counts as missing even with both checks
// off.
INSTANTIATE_TEST_SUITE_P(
    Table, MissingFileScan,
    ::testing::Values(
        ScanCase{"all_present", kListed, Nothing, true, true, false},
        ScanCase{"empty_list", "", Nothing, false, false, true},
        ScanCase{"file_missing", kListed, Remove, false, false, true},
        ScanCase{"missing_but_packaged_version", Line("4", "gone.ab", "x") + kListed, Nothing, true, true, false},
        ScanCase{"missing_below_packaged_version", Line("3", "gone.ab", "x"), Nothing, true, true, false},
        ScanCase{"wrong_size_checked", kListed, Longer, true, false, true},
        ScanCase{"wrong_size_not_checked", kListed, Longer, false, false, false},
        ScanCase{"wrong_md5_checked", kListed, SameSizeOtherBytes, true, true, true},
        ScanCase{"wrong_md5_size_only", kListed, SameSizeOtherBytes, true, false, false},
        ScanCase{"md5_in_capitals_matches", "5;a.ab;9A0364B9E99BB480DD25E1F0284C8555;7\n", Nothing, true, true, false},
        // The last line's size is read whole without a final line feed.
        ScanCase{"no_final_line_feed", "5;a.ab;" + HotFileTests::Md5Of("content") + ";7", Nothing, true, true, false},
        ScanCase{"carriage_returns", "5;a.ab;" + HotFileTests::Md5Of("content") + ";7\r\n", Nothing, true, true, false},
        ScanCase{"version_not_a_number", Line("five", "a.ab", "content"), Nothing, false, false, true},
        ScanCase{"size_not_a_number", "5;a.ab;" + HotFileTests::Md5Of("content") + ";7x\n", Nothing, false, false, true},
        ScanCase{"path_outside", Line("5", "../a.ab", "content"), Nothing, false, false, true},
        ScanCase{"link_is_not_read", kListed, LinkOut, true, true, true}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Spaces around the number are dropped. Text that isn't a whole number, or no text at all, gives
// 0, and with that base entries from version 1 up are looked at.
TEST(HotFileListScanTest, ThePackagedVersionCountsAsANumberOrZero) {
    EXPECT_EQ(HotFileListScan::BaseVersionOf(std::string("12")), 12);
    EXPECT_EQ(HotFileListScan::BaseVersionOf(std::string(" 3 ")), 3);
    EXPECT_EQ(HotFileListScan::BaseVersionOf(std::string("1.2")), 0);
    EXPECT_EQ(HotFileListScan::BaseVersionOf(std::nullopt), 0);
}

} // namespace
