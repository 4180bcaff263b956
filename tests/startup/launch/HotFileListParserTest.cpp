// The hot-update list "files.bin" as the client reads it: gzip or plain,
// line and field rules, and the lists it refuses whole.

#include "startup/launch/HotFileListParser.h"
#include "startup/launch/UpdateHelper.h"

#include "startup/launch/HotFileTestSupport.h"

#include "kiln/engine/Debug.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using HotFileTests::Bytes;
using HotFileTests::Gzip;
using Launch::HotFileInfo;
using Launch::HotFileList;
using Launch::HotFileListParser;

constexpr const char* kMd5A = "0123456789abcdef0123456789abcdef";
constexpr const char* kMd5B = "FEDCBA9876543210FEDCBA9876543210";

std::vector<HotFileInfo> Parsed(std::string_view text) {
    std::string why;
    std::optional<HotFileList> list = HotFileListParser::TryParse(text, &why);
    EXPECT_TRUE(list) << why;
    return list ? list->Entries() : std::vector<HotFileInfo>{};
}

TEST(HotFileListParserTest, ReadsLinesInOrderSkippingEmptyAndShortOnesWithCarriageReturnsDropped) {
    // Six lines: the first has two fields too many, which are ignored; the two blank ones and the
    // one with three fields are skipped; the last ends without a line feed. The versions run 3, 5,
    // 4, so a result sorted by version would fail the checks below.
    const std::string text = std::string("3;lua/main.ab;") + kMd5A + ";120;extra;fields\r\n" + "\n" + "\r\n" +
                             "only;three;fields\n" + "5;Android.ab;" + kMd5B + ";0\r\n" + "4;a b/c.ab;" + kMd5A +
                             "; 7 "; // no final line feed, spaces around the size
    const std::vector<HotFileInfo> entries = Parsed(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (HotFileInfo{"3", "lua/main.ab", kMd5A, 120}));
    EXPECT_EQ(entries[1], (HotFileInfo{"5", "Android.ab", kMd5B, 0})) << "the MD5 is kept as written";
    EXPECT_EQ(entries[2], (HotFileInfo{"4", "a b/c.ab", kMd5A, 7}));
}

TEST(HotFileListParserTest, AnEmptyTextIsAnEmptyList) {
    EXPECT_TRUE(Parsed("").empty());
    // Three lines, one of them a lone carriage return, which counts as empty once that is dropped.
    EXPECT_TRUE(Parsed("\n\r\n\n").empty());
}

TEST(HotFileListParserTest, GzipIsGunzippedAndPlainTextIsTakenAsItIs) {
    const std::string text = std::string("3;x.ab;") + kMd5A + ";9\n";
    // The plain flag tells which way the bytes were taken; when gunzipping fails, gzipError keeps
    // the reason and the bytes are read as text.
    const HotFileListParser::DecodedText zipped = HotFileListParser::Decode(Gzip(text));
    EXPECT_FALSE(zipped.plain);
    EXPECT_EQ(zipped.text, text);

    const HotFileListParser::DecodedText plain = HotFileListParser::Decode(Bytes(text));
    EXPECT_TRUE(plain.plain);
    EXPECT_FALSE(plain.gzipError.empty());
    EXPECT_EQ(plain.text, text);

    // A gzip stream cut short is not half read: it is taken as text (which then won't parse).
    std::vector<uint8_t> cut = Gzip(text);
    // The first half still starts with a gzip header, so looking at the first bytes would not be
    // enough: the whole stream has to unpack.
    cut.resize(cut.size() / 2);
    EXPECT_TRUE(HotFileListParser::Decode(cut).plain);

    // Each bad byte becomes its own U+FFFD, which takes three bytes in UTF-8, so two bytes in give
    // six out. The dot also ends the hex escape, which would otherwise swallow the letters after
    // it.
    const HotFileListParser::DecodedText mangled = HotFileListParser::Decode(Bytes("3;\xff\xfe.ab"));
    EXPECT_EQ(mangled.text, "3;\xEF\xBF\xBD\xEF\xBF\xBD.ab") << "ill-formed UTF-8 reads as U+FFFD";
}

// One faulty line and a part of the message it must give. gtest prints a parameter through
// operator<<, so a failure shows the case's name instead of its raw content.
struct RefusedCase {
    const char* name;
    std::string text;
    const char* reasonPart;
    friend std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }
};

class RefusedLists : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLists, AreRefusedWholeWithTheLineNamed) {
    const RefusedCase& c = GetParam();
    const std::string good = std::string("1;good.ab;") + kMd5A + ";1\n";
    std::string why;
    EXPECT_FALSE(HotFileListParser::TryParse(good + c.text, &why));
    EXPECT_NE(why.find("line 2"), std::string::npos) << why;
    EXPECT_NE(why.find(c.reasonPart), std::string::npos) << why;
}

// 2147483648 is one more than the largest signed 32-bit number. md5_not_hex has the right length,
// 32, and fails on its last character, g. listed_twice has another version than the first good.ab,
// so the path alone makes a duplicate. The names end up in the test names, so they keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedLists,
    ::testing::Values(RefusedCase{"size_not_a_number", std::string("1;a.ab;") + kMd5A + ";12x\n", "byte count"},
                      RefusedCase{"size_negative", std::string("1;a.ab;") + kMd5A + ";-1\n", "byte count"},
                      RefusedCase{"size_above_32_bits", std::string("1;a.ab;") + kMd5A + ";2147483648\n", "byte count"},
                      RefusedCase{"size_empty", std::string("1;a.ab;") + kMd5A + ";\n", "byte count"},
                      RefusedCase{"listed_twice", std::string("2;good.ab;") + kMd5A + ";1\n", "listed twice"},
                      RefusedCase{"parent_segment", std::string("1;../a.ab;") + kMd5A + ";1\n", "'..' segment"},
                      RefusedCase{"absolute", std::string("1;/etc/passwd;") + kMd5A + ";1\n", "absolute"},
                      RefusedCase{"backslash", std::string("1;..\\a.ab;") + kMd5A + ";1\n", "backslash"},
                      RefusedCase{"empty_path", std::string("1;;") + kMd5A + ";1\n", "empty"},
                      RefusedCase{"version_climbs", std::string("..;a.ab;") + kMd5A + ";1\n", "version"},
                      RefusedCase{"version_with_slash", std::string("1/2;a.ab;") + kMd5A + ";1\n", "version"},
                      RefusedCase{"md5_short", "1;a.ab;0123;1\n", "32 hex"},
                      RefusedCase{"md5_empty", "1;a.ab;;1\n", "32 hex"},
                      RefusedCase{"md5_not_hex", "1;a.ab;0123456789abcdef0123456789abcdeg;1\n", "32 hex"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(HotFileListParserTest, GenPathToHotFileInfoGivesTheTableOrNothingForAListItCantTrust) {
    KilnEngine::LogCapture capture;
    Launch::UpdateHelper::ResetForTests();
    const HotFileList table =
        Launch::UpdateHelper::GenPathToHotFileInfo(std::string("2;b.ab;") + kMd5A + ";5\n1;a.ab;" + kMd5B + ";6\n");
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.Entries()[0].Path, "b.ab") << "line order";
    // Find gives a pointer, null for a path that isn't in the table, so it is checked before the
    // next line reads through it.
    ASSERT_NE(table.Find("a.ab"), nullptr);
    EXPECT_EQ(table.Find("a.ab")->ByteSize, 6);
    EXPECT_EQ(table.Find("c.ab"), nullptr);

    // An empty text gives an empty list as well, so the log message is checked as the sign of a
    // refusal.
    EXPECT_TRUE(Launch::UpdateHelper::GenPathToHotFileInfo(std::string("1;../x;") + kMd5A + ";1\n").Empty());
    EXPECT_TRUE(capture.Contains(Launch::UpdateHelper::kRefusedListLog));

    // The table is static, so it is cleared again below; otherwise later tests in the process
    // would start with these two entries.
    Launch::UpdateHelper::SetPathToHotFileInfo(table);
    EXPECT_EQ(Launch::UpdateHelper::s_PathToHotFileInfo, table);
    Launch::UpdateHelper::ResetForTests();
    EXPECT_TRUE(Launch::UpdateHelper::s_PathToHotFileInfo.Empty());
}

} // namespace
