/*
 * Pins down the text format of PropertyFile and its conversions. Parsing is lenient, skipping
 * lines it cannot use and giving the caller's default for numbers that do not parse, while Set is
 * strict and throws for text that would not survive a save and reload. Missing or unwritable files
 * surface as exceptions. Entries keep the order in which they were first added, which makes the
 * saved text predictable.
 */
#include "foundation/saving/PropertyFile.h"

#include "kiln/base/Exceptions.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using KilnTests::ScratchFolder;

namespace {

class PropertyFileTest : public ::testing::Test {
protected:
    ScratchFolder m_Folder{"property-file"};
};

} // namespace

TEST_F(PropertyFileTest, ParsesKeysValuesCommentsAndOddLines) {
    // The input mixes all three line endings: "\r\n" after the first dup, a lone "\r" after the
    // second, and "\n" elsewhere. Keys and values carry outer spaces and tabs that must be
    // trimmed, while the space inside "key one" stays.
    m_Folder.Write("a.properties",
                   "# comment\n"
                   "  \t key one \t =  value one  \n"
                   "plain=1=2=3\n"
                   "no equals sign\n"
                   "\t# indented comment=x\n"
                   "\n"
                   "=empty key\n"
                   "dup=first\r\n"
                   "dup=last\r"
                   "cr=yes\n"
                   "novalue=\n");
    PropertyFile file = PropertyFile::Load(m_Folder.File("a.properties"));
    EXPECT_EQ(file.GetString("key one", "?"), "value one");
    // Only the text between the first and the second "=" is the value.
    EXPECT_EQ(file.GetString("plain", "?"), "1");
    // The later duplicate wins, and the "\r" before "\n" does not become part of a value.
    EXPECT_EQ(file.GetString("dup", "?"), "last");
    EXPECT_EQ(file.GetString("cr", "?"), "yes");
    // A line starting with "=" is readable under the empty key, although Set refuses that key.
    EXPECT_EQ(file.GetString("", "?"), "empty key");
    // A key with nothing after "=" is present with empty text, so the default "?" is not returned.
    EXPECT_EQ(file.GetString("novalue", "?"), "");
    EXPECT_FALSE(file.HasKey("no equals sign"));
    EXPECT_FALSE(file.HasKey("# comment"));
    EXPECT_FALSE(file.HasKey("# indented comment"));
    EXPECT_EQ(file.GetString("missing", "fallback"), "fallback");
}

TEST_F(PropertyFileTest, NumbersParseOrGiveTheDefault) {
    m_Folder.Write("n.properties", "i= -42\nl=9000000000\nf=1.5\nd=1e300\nbad=12abc\nempty=\nbig=3000000000\n");
    PropertyFile file = PropertyFile::Load(m_Folder.File("n.properties"));
    // The space before -42 is trimmed before the number is parsed.
    EXPECT_EQ(file.GetInt("i", 7), -42);
    EXPECT_EQ(file.GetLong("l", 7), 9000000000LL);
    EXPECT_EQ(file.GetFloat("f", 7), 1.5f);
    EXPECT_EQ(file.GetDouble("d", 7), 1e300);
    // Trailing letters reject the whole number; 12 is not taken from "12abc".
    EXPECT_EQ(file.GetInt("bad", 7), 7);
    EXPECT_EQ(file.GetInt("empty", 7), 7);
    EXPECT_EQ(file.GetInt("missing", 7), 7);
    // Out of 32-bit range is not wrapped.
    EXPECT_EQ(file.GetInt("big", 7), 7);
    // The same text, 3000000000, exceeds the 32-bit maximum of 2147483647 but fits in 64 bits.
    EXPECT_EQ(file.GetLong("big", 7), 3000000000LL);
}

TEST_F(PropertyFileTest, SetAndSaveRoundTripInFirstAddedOrder) {
    PropertyFile file;
    file.Set("b", "two");
    file.Set("a", int32_t{1});
    file.Set("c", 2.5);
    file.Set("d", 0.1f);
    file.Set("e", int64_t{1} << 40);
    file.Set("b", "2");   // replaced in place
    file.Set("gone", "x");
    file.Set("gone", ""); // an empty value removes the key
    const std::string path = m_Folder.File("out.properties");
    file.Save(path);
    // The b line stays first although it was set again last, and gone has no line. The float is
    // written as 0.1, not as its widened double value 0.10000000149.
    EXPECT_EQ(ScratchFolder::Read(path), "b=2\na=1\nc=2.5\nd=0.1\ne=1099511627776\n");

    PropertyFile reread = PropertyFile::Load(path);
    EXPECT_EQ(reread.Count(), 5u);
    // Exact comparison: the short text 0.1 must parse back to the identical float.
    EXPECT_EQ(reread.GetFloat("d", 0), 0.1f);
    EXPECT_EQ(reread.GetLong("e", 0), int64_t{1} << 40);
}

TEST_F(PropertyFileTest, RefusesWhatCouldNotBeReadBack) {
    PropertyFile file;
    // The first "=" ends the key when a line is parsed, so "a=b" would come back as key "a".
    EXPECT_THROW(file.Set("a=b", "x"), System::ArgumentException);
    EXPECT_THROW(file.Set("", "x"), System::ArgumentException);
    EXPECT_THROW(file.Set("k", "line\nbreak"), System::ArgumentException);
    EXPECT_THROW(file.Set("k\r", "x"), System::ArgumentException);
    // A refused Set must leave no partial entry behind.
    EXPECT_EQ(file.Count(), 0u);
}

TEST_F(PropertyFileTest, FileFailuresReachTheCaller) {
    EXPECT_THROW(PropertyFile::Load(m_Folder.File("missing.properties")), System::FileNotFoundException);
    PropertyFile file;
    file.Set("k", "v");
    // The folder does not exist: the write fails and says where.
    try {
        file.Save(m_Folder.File("no/such/folder/x.properties"));
        FAIL() << "Save into a missing folder succeeded";
    } catch (const System::IOException& e) {
        EXPECT_NE(std::string(e.what()).find("no/such/folder"), std::string::npos) << e.what();
    }
    // A failed parse leaves nothing from before.
    m_Folder.Write("ok.properties", "x=1\n");
    // Parsing into a used object replaces its entries: k, set earlier, is gone and only x remains.
    file.ParseFile(m_Folder.File("ok.properties"));
    EXPECT_FALSE(file.HasKey("k"));
    // The file is missing, yet x from the previous parse must be dropped as well, leaving a count
    // of zero.
    EXPECT_THROW(file.ParseFile(m_Folder.File("missing")), System::FileNotFoundException);
    EXPECT_EQ(file.Count(), 0u);
}
