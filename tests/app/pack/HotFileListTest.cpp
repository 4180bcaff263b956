/*
 * Takes the hot file list through its codec in both directions. Encode sorts the entries, writes
 * one semicolon-separated line for each and compresses the text with gzip; Decode accepts that or
 * plain text and yields entries again. Parse works on text already in hand and reports a bad line
 * through PackError with the source name and line number.
 */
#include "app/pack/HotFileList.h"
#include "app/pack/PackError.h"

#include "foundation/zipping/GZipCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using App::Pack::HotFileEntry;
using App::Pack::HotFileList;
using App::Pack::PackError;

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(HotFileList, WritesSortedLinesOfVersionPathMd5AndSizeAsGzip) {
    // Given out of order, so the expected text below proves that Encode sorts: Android.ab comes
    // before lua/main.ab.
    const std::vector<HotFileEntry> entries{
        {"3", "lua/main.ab", "0123456789abcdef0123456789abcdef", 394},
        {"0", "Android.ab", "fedcba9876543210fedcba9876543210", 477},
    };
    const std::vector<uint8_t> encoded = HotFileList::Encode(entries);
    EXPECT_EQ(Text(Zipping::GZipCodec::Decompress(encoded)),
              "0;Android.ab;fedcba9876543210fedcba9876543210;477\n"
              "3;lua/main.ab;0123456789abcdef0123456789abcdef;394\n");

    const std::vector<HotFileEntry> back = HotFileList::Decode(encoded, "files.bin");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, "Android.ab");
    EXPECT_EQ(back[1].version, "3");
    EXPECT_EQ(back[1].md5, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(back[1].size, 394);
}

TEST(HotFileList, ReadsPlainTextWithExtraFieldsAndBlankLinesAsTheClientDoes) {
    // Uncompressed input with a \r\n ending, an empty line and a line of blanks. Fields after the
    // fourth are dropped, so the size of the first entry is 10 and "extra;more" has no effect; the
    // blank lines yield no entries.
    const std::string text = "1;a.ab;aa;10;extra;more\r\n\n  \n2;b.ab;bb;20\n";
    const std::vector<HotFileEntry> entries =
        HotFileList::Decode(std::vector<uint8_t>(text.begin(), text.end()), "old");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].size, 10);
    EXPECT_EQ(entries[0].md5, "aa");
    EXPECT_EQ(entries[1].path, "b.ab");
}

TEST(HotFileList, NamesTheLineOfABadEntry) {
    struct Row {
        std::string text;
        std::string expected;
    };
    const Row rows[] = {
        {"1;a.ab;aa;10\n1;b.ab;bb\n", "old line 2: expected version;path;md5;size"},
        {"1;a.ab;aa;ten\n", "old line 1: size 'ten' is not a byte count"},
        {"1;a.ab;aa;-5\n", "old line 1: size '-5'"},
    };
    for (const Row& row : rows) {
        try {
            HotFileList::Parse(row.text, "old");
            // Reached only when Parse returns without throwing, which would otherwise let the row
            // pass unnoticed.
            ADD_FAILURE() << "accepted: " << row.text;
        } catch (const PackError& e) {
            EXPECT_NE(e.Message().find(row.expected), std::string::npos) << e.Message();
        }
    }
}

} // namespace
