/*
 * Checks the text side of Util: size labels, MD5 digests, paths, asset URLs, regex escaping, URL
 * parameters, GUIDs and version numbers. Many tests walk a table of inputs and expected texts and
 * stream the failing input into the message, so a new case is usually one more row. The file
 * digest test needs a scratch folder. The asset URL tests depend on application settings, which
 * must be configured before the call and are reset afterwards.
 */
#include "foundation/helper/Util.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Guid.h"
#include "kiln/engine/Application.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <vector>

using Helper::Util;

namespace {

TEST(UtilSizeTest, SizeTexts) {
    EXPECT_EQ(Util::B2KB(1536), "1.50");
    EXPECT_EQ(Util::B2KB(0), "0.00");
    EXPECT_EQ(Util::B2MB(0), "0.00");
    EXPECT_EQ(Util::B2MB(1572864), "1.50");
    // The first factor is 64-bit, so the whole product is computed in 64 bits; as plain int it
    // would overflow.
    EXPECT_EQ(Util::B2MB(int64_t{5} * 1024 * 1024 * 1024), "5120.00"); // past 32 bits
    EXPECT_EQ(Util::KB2MB(2560), "2.50");
}

TEST(UtilSizeTest, SizeWithUnit) {
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // Whole kilobytes lose their decimals (2048 gives 2KB) and others keep two (1536 / 1024 =
    // 1.50KB). From 1048576 bytes on the unit is MB, with two decimals even for whole values.
    // There is no larger unit, so 3 GiB reads 3072.00MB.
    const Case cases[] = {
        {0, "0KB"},
        {1, "0.00KB"},
        {1536, "1.50KB"},
        {2048, "2KB"},
        {1048575, "1024.00KB"}, // just below 1024 KB, shown rounded
        {1047552, "1023KB"},
        {1048576, "1.00MB"},
        {1048577, "1.00MB"},
        {1572864, "1.50MB"},
        {int64_t{3} * 1024 * 1024 * 1024, "3072.00MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::B2KBOrMB(c.bytes), c.text) << c.bytes;
}

// Digests are lower-case hex over the UTF-8 bytes of the text. The HMAC form takes the key first
// and the message second; swapping them gives a different digest.
TEST(UtilDigestTest, KnownVectors) {
    EXPECT_EQ(Util::GenMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Util::GenMD5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Util::GenMD5("中文"), "a7bac2239fcdcb3a067903d8077c4a07"); // UTF-8 bytes
    // RFC 2104 / RFC 2202 HMAC-MD5.
    EXPECT_EQ(Util::GenHmacMD5("key", "The quick brown fox jumps over the lazy dog"),
              "80070713463e7749b90c2dc24911e275");
    EXPECT_EQ(Util::GenHmacMD5("Jefe", "what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(Util::GenHmacMD5("", ""), "74e6f7298a9c2d168935f58c001bad88");
    EXPECT_EQ(Util::GenHmacMD5("密钥", "内容"), "5461ae267b37e14ff11520958d9f28a2");
    // Keys longer than the block are hashed first.
    EXPECT_EQ(Util::GenHmacMD5(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
}

TEST(UtilDigestTest, HexOfBytes) {
    const std::vector<uint8_t> bytes{10, 255};
    // Despite its name this call only formats bytes: 10 becomes "0a" with its leading zero and 255
    // becomes "ff".
    EXPECT_EQ(Util::GenHashMD5(bytes), "0aff");
    EXPECT_EQ(Util::GenHashMD5({}), "");
}

TEST(UtilDigestTest, FileDigest) {
    KilnTests::ScratchFolder folder("util-md5");
    folder.Write("a.bin", "The quick brown fox jumps over the lazy dog");
    // The file has the same bytes as the sentence in the test above, so both routes must give the
    // same digest.
    EXPECT_EQ(Util::GenFileMD5(folder.File("a.bin")), "9e107d9d372bb6826bd81d3542a419d6");
    folder.Write("empty.bin", "");
    EXPECT_EQ(Util::GenFileMD5(folder.File("empty.bin")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_THROW(Util::GenFileMD5(folder.File("missing.bin")), System::FileNotFoundException);
    EXPECT_THROW(Util::GenFileMD5(folder.Path()), System::FileNotFoundException); // a folder is no file
}

TEST(UtilPathTest, PathCombine) {
    EXPECT_EQ(Util::PathCombine({"a\\b", "c"}), "a/b/c");
    // The slash already ending the first part is not doubled, and the empty part adds no
    // separator. The leading slash stays.
    EXPECT_EQ(Util::PathCombine({"/root/", "x", "", "y.txt"}), "/root/x/y.txt");
    EXPECT_EQ(Util::PathCombine({"a\\", "b"}), "a/b");
    EXPECT_EQ(Util::PathCombine({}), "");
}

TEST(UtilPathTest, FileNameWithoutExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Either kind of slash ends the folder part, and the last dot after it starts the extension.
    // So c.tar.gz keeps c.tar, the dot in dir.v2 is ignored, and .hidden is all extension and
    // leaves nothing.
    const Case cases[] = {
        {"a/b/c.txt", "c"},   {"a\\b\\c.tar.gz", "c.tar"}, {"c", "c"}, {"dir.v2/file", "file"},
        {"a/b/", ""},         {".hidden", ""},             {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::GetFileNameWithoutExtension(c.path), c.name) << c.path;
}

class UtilStreamingAssetsTest : public ::testing::Test {
protected:
    // The settings are shared by the whole process, so without this reset a later test would see
    // this platform and folder.
    void TearDown() override { KilnEngine::Application::ResetForTests(); }

    // Starts from default settings on each call, so only the platform and the folder differ from
    // the defaults.
    void Configure(KilnEngine::RuntimePlatform platform, const std::string& folder) {
        KilnEngine::ApplicationSettings settings;
        settings.platform = platform;
        settings.streamingAssetsPath = folder;
        KilnEngine::Application::Configure(settings);
    }
};

TEST_F(UtilStreamingAssetsTest, FolderAsUrl) {
    Configure(KilnEngine::RuntimePlatform::WindowsPlayer, "/game/StreamingAssets");
    EXPECT_EQ(Util::GetStreamingAssetsPath(), "file:///game/StreamingAssets");
    EXPECT_EQ(Util::GetStreamingAssetsURL("files.bin"), "file:///game/StreamingAssets/files.bin");
    EXPECT_EQ(Util::GetStreamingAssetsURL("lua/main.zip"), "file:///game/StreamingAssets/lua/main.zip");
}

TEST_F(UtilStreamingAssetsTest, NamesLeavingTheFolderAreRefused) {
    Configure(KilnEngine::RuntimePlatform::WindowsPlayer, "/game/StreamingAssets");
    // Each name escapes in a different way: a direct step up, one step down then two up, an
    // absolute path, a backslash step up and a drive prefix.
    for (const char* name : {"../secret.txt", "a/../../b", "/etc/passwd", "..\\x", "C:x"})
        EXPECT_THROW(Util::GetStreamingAssetsURL(name), System::ArgumentException) << name;
}

TEST(UtilTextTest, NoBreakingSpace) {
    EXPECT_EQ(Util::NoBreakingSpace("a b"), "a\u00A0b");
    EXPECT_EQ(Util::NoBreakingSpace("  中 "), "\u00A0\u00A0中\u00A0");
    // Only the ordinary space is replaced; a tab is left as it is.
    EXPECT_EQ(Util::NoBreakingSpace("a\tb"), "a\tb");
}

TEST(UtilTextTest, RegexEscapeFollowsDotNet) {
    EXPECT_EQ(Util::RegexEscape("a.b*c"), "a\\.b\\*c");
    // Closing ] and } stay bare while their opening partners are escaped, as are spaces and both
    // round brackets.
    EXPECT_EQ(Util::RegexEscape("[x] {1} (y)"), "\\[x]\\ \\{1}\\ \\(y\\)");
    // Control characters turn into letter escapes: a tab becomes a backslash and the letter t, not
    // a backslash before a raw tab.
    EXPECT_EQ(Util::RegexEscape("\t\n\r\f#$^|?+\\"), "\\t\\n\\r\\f\\#\\$\\^\\|\\?\\+\\\\");
    EXPECT_EQ(Util::RegexEscape("中文"), "中文");
}

TEST(UtilTextTest, RegexUnescapeUndoesEscape) {
    const std::string texts[] = {"", "plain", "a.b*c[d]{e}(f)^$|?+\\", "tab\tnl\ncr\rff\f sp#", "中文 😀 .", "\\\\"};
    for (const std::string& text : texts) {
        const std::string escaped = Util::RegexEscape(text);
        EXPECT_EQ(Util::RegexUnescape(escaped), text) << escaped;
    }
}

TEST(UtilTextTest, RegexUnescapeSequences) {
    // In order: hex 41 is A, 4E2D is 中, octal 101 is 65 and so A again, then NUL, Control-A as 1
    // and escape as 1B. The NUL is appended as a char because a C string literal would end there.
    EXPECT_EQ(Util::RegexUnescape("\\x41\\u4E2D\\101\\0\\cA\\e"), std::string("A中A") + '\0' + "\x01\x1B");
    EXPECT_EQ(Util::RegexUnescape("\\uD83D\\uDE00"), "😀"); // a surrogate pair joins
    EXPECT_EQ(Util::RegexUnescape("\\]\\}\\-"), "]}-");
    // These cover a lone backslash at the end, too few hex digits, a digit that is not hex, an
    // unknown letter, 8 as an octal digit, and \c without a letter after it.
    for (const char* bad : {"abc\\", "\\x4", "\\u12G4", "\\q", "\\8", "\\c", "\\c1"})
        EXPECT_THROW(Util::RegexUnescape(bad), System::ArgumentException) << bad;
}

TEST(UtilTextTest, UrlParameters) {
    // A pair is dropped when its key is empty or its value is empty or absent, which leaves a and
    // c.
    const std::vector<Util::UrlParameter> pairs{{"a", "1"}, {"b", ""}, {"c", "3"}, {"", "4"}, {"d", std::nullopt}};
    EXPECT_EQ(Util::ToUrlParameters(pairs, "x=0"), "x=0&a=1&c=3");
    // With no text in front, the result must not begin with a separator.
    EXPECT_EQ(Util::ToUrlParameters(pairs, ""), "a=1&c=3");
    EXPECT_EQ(Util::ToUrlParameters({}, "x=0"), "x=0");
    EXPECT_EQ(Util::ToUrlParameters({{"k", "a b&c"}}, ""), "k=a b&c"); // no encoding
}

TEST(UtilTextTest, GuidIsRandomVersion4) {
    // Fixes the version digit at 4 and the variant digit at 8, 9, a or b; the remaining digits are
    // free.
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        const std::string guid = Util::GenGuid();
        EXPECT_TRUE(std::regex_match(guid, shape)) << guid;
        seen.insert(guid);
    }
    // A set drops duplicates, so a size of 16 means no two of the generated values were equal.
    EXPECT_EQ(seen.size(), 16u);
}

TEST(UtilVersionTest, ValidVersions) {
    // Valid means two to four numeric parts, each at most 2147483647; leading zeros are allowed.
    for (const char* ver : {"1.2", "0.0", "1.2.3", "1.2.3.4", "01.2", "2147483647.0"})
        EXPECT_TRUE(Util::IsVersionValid(ver)) << ver;
    for (const char* ver : {"", "1", "1.", ".1", "1..2", "1.2.3.4.5", "1.a", "-1.2", "+1.2", " 1.2", "1.2 ",
                            "2147483648.0", "1.2\n", "v1.2"})
        EXPECT_FALSE(Util::IsVersionValid(ver)) << ver;
}

TEST(UtilVersionTest, CompareVersions) {
    struct Case {
        const char* a;
        const char* b;
        bool ok;
        int32_t result;
    };
    // Parts compare as numbers, so 1.10 is above 1.9 and 01.2 equals 1.2. When the shared parts
    // are equal the longer version wins, which puts 1.2 below 1.2.0. An invalid side returns false
    // and sets the result to -2.
    const Case cases[] = {
        {"1.10", "1.9", true, 1},   {"1.9", "1.10", true, -1},   {"1.2", "1.2", true, 0},
        {"1.2", "1.2.0", true, -1}, {"1.2.0", "1.2", true, 1},   {"1.2.3.4", "1.2.3.4", true, 0},
        {"2.0", "1.99.99.99", true, 1}, {"01.2", "1.2", true, 0}, {"1.2.3.5", "1.2.3.4", true, 1},
        {"1.a", "1.0", false, -2},  {"1.0", "", false, -2},      {"1", "1.0", false, -2},
    };
    for (const Case& c : cases) {
        // 99 is none of the expected results, so a call that leaves the output untouched is
        // noticed.
        int32_t result = 99;
        EXPECT_EQ(Util::TryCompareVersion(c.a, c.b, result), c.ok) << c.a << " vs " << c.b;
        EXPECT_EQ(result, c.result) << c.a << " vs " << c.b;
    }
}

} // namespace
