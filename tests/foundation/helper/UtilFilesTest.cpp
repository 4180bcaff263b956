/*
 * Checks that records go to JSON text and back, directly and through files, and that directories
 * are created, kept or emptied as asked. Sample is the record used throughout: the schema macro
 * makes it readable and writable, and the tests pass it to Util and compare the outcome. Reads
 * report failure by returning false and emptying the caller's object, failed saves by returning
 * false, and refused directory calls by throwing. The file tests work inside a scratch folder held
 * by their fixture, so their paths are built through it.
 */
#include "foundation/helper/Util.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/JsonSchema.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace UtilFilesTestRecords {

struct Sample {
    int32_t id = 0;
    std::string name;
    std::vector<int32_t> values;
};

} // namespace UtilFilesTestRecords

// The order of the fields matters to the save test, which compares the written file with one exact
// text: id, name, values.
KILN_JSON_SCHEMA(UtilFilesTestRecords::Sample, KeepDefault, Field("id", &UtilFilesTestRecords::Sample::id),
                 Field("name", &UtilFilesTestRecords::Sample::name),
                 Field("values", &UtilFilesTestRecords::Sample::values));

using Helper::Util;
using KilnTests::ScratchFolder;
using UtilFilesTestRecords::Sample;
namespace fs = std::filesystem;

namespace {

TEST(UtilJsonTest, TryFromJsonReadsARecord) {
    std::optional<Sample> sample;
    // The key "extra" has no field in the schema, so success here means unknown keys are skipped
    // instead of failing the read.
    ASSERT_TRUE(Util::TryFromJson<Sample>(R"({"id":7,"name":"a","values":[1,2],"extra":true})", sample));
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->id, 7);
    EXPECT_EQ(sample->name, "a");
    EXPECT_EQ(sample->values, (std::vector<int32_t>{1, 2}));
}

TEST(UtilJsonTest, TryFromJsonFailuresLeaveNoObject) {
    // Every failure clears what the caller held before.
    const char* const texts[] = {"", "   ", "null", "{", "not json", R"({"id":"7"})", R"({"id":1.5})", "[1,2]",
                                 R"({"id":1} trailing)", "\xFF\xFE"};
    // The near misses matter most: a number in quotes and 1.5 are not converted to an integer, and
    // text after a complete object spoils the whole read.
    for (const char* text : texts) {
        // Filled on each pass, because an optional that began empty would satisfy the last check
        // even if a failed read never touched it.
        std::optional<Sample> sample = Sample{};
        EXPECT_FALSE(Util::TryFromJson<Sample>(text, sample)) << text;
        EXPECT_FALSE(sample.has_value()) << text;
    }
}

TEST(UtilJsonTest, TryFromJsonByTypeObject) {
    const Util::JsonType type = Util::JsonType::Of<Sample>("Sample");
    std::any obj;
    ASSERT_TRUE(Util::TryFromJson(R"({"id":3})", type, obj));
    EXPECT_EQ(std::any_cast<Sample>(obj).id, 3);
    // obj still holds the record from the successful read, so finding it empty afterwards proves
    // the failure cleared it.
    EXPECT_FALSE(Util::TryFromJson(R"({"id":[]})", type, obj));
    EXPECT_FALSE(obj.has_value());
    EXPECT_FALSE(Util::TryFromJson(R"({"id":3})", Util::JsonType{}, obj)); // no reader
}

class UtilFilesTest : public ::testing::Test {
protected:
    ScratchFolder m_Folder{"util-files"};
};

TEST_F(UtilFilesTest, SaveAndReadBackThroughAFile) {
    const std::string file = m_Folder.File("sample.json");
    const Sample written{9, "名字", {4, 5}};
    ASSERT_TRUE(Util::TrySaveJsonToFile(file, written));
    EXPECT_EQ(ScratchFolder::Read(file), R"({"id":9,"name":"名字","values":[4,5]})");
    // After a successful save nothing may remain at the temporary path that belongs to this file.
    EXPECT_FALSE(fs::exists(KilnEngine::FileAtomic::TempPathFor(file)));

    std::optional<Sample> read;
    ASSERT_TRUE(Util::TryFromJsonByFile<Sample>(file, read));
    EXPECT_EQ(read->name, "名字");
    EXPECT_EQ(read->values, (std::vector<int32_t>{4, 5}));

    // Saves over the existing file, so this also covers replacing old content.
    ASSERT_TRUE(Util::TrySaveJsonToFile(file, written, Util::Formatting::Indented));
    EXPECT_NE(ScratchFolder::Read(file).find("\n  \"id\": 9"), std::string::npos);
}

TEST_F(UtilFilesTest, FailedSaveKeepsTheOldFile) {
    const std::string file = m_Folder.File("keep.json");
    m_Folder.Write("keep.json", "old");
    // Saving does not create missing parent folders; the call reports false.
    EXPECT_FALSE(Util::TrySaveJsonToFile(m_Folder.File("no/such/folder/x.json"), Sample{}));
    // Text that is not UTF-8 cannot be written as JSON.
    EXPECT_FALSE(Util::TrySaveJsonToFile(file, Sample{1, "\xFF", {}}));
    EXPECT_EQ(ScratchFolder::Read(file), "old");
}

TEST_F(UtilFilesTest, ReadingByFileSkipsAByteOrderMark) {
    // A hex escape runs on while hex digits follow; the brace ends the last one, so the mark is
    // exactly three bytes.
    m_Folder.Write("bom.json", "\xEF\xBB\xBF{\"id\":2}");
    std::optional<Sample> read;
    ASSERT_TRUE(Util::TryFromJsonByFile<Sample>(m_Folder.File("bom.json"), read));
    EXPECT_EQ(read->id, 2);
}

TEST_F(UtilFilesTest, MissingJsonFileIsLoggedAndFalse) {
    KilnEngine::LogCapture log;
    std::optional<Sample> read = Sample{};
    const std::string file = m_Folder.File("missing.json");
    EXPECT_FALSE(Util::TryFromJsonByFile<Sample>(file, read));
    EXPECT_FALSE(read.has_value());
    EXPECT_EQ(log.Count(KilnEngine::LogType::Error, std::string("Util.TryFromJsonByFile>文件不存在:") + file), 1u);
}

TEST_F(UtilFilesTest, CreateDirectory) {
    const std::string dir = m_Folder.File("a/b/c");
    Util::CreateDirectory(dir, false);
    EXPECT_TRUE(fs::is_directory(dir));

    m_Folder.Write("a/b/c/kept.txt", "x");
    Util::CreateDirectory(dir, false);
    EXPECT_TRUE(fs::exists(m_Folder.File("a/b/c/kept.txt")));

    // With true the same call empties an existing directory but leaves the directory itself in
    // place.
    Util::CreateDirectory(dir, true);
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(UtilFilesTest, CreateDirectoryRefusals) {
    EXPECT_THROW(Util::CreateDirectory("", false), System::ArgumentException);
    m_Folder.Write("file.txt", "x");
    // The clearing flag applies to directories: a plain file in the way is an error, and the read
    // below shows its content survives.
    EXPECT_THROW(Util::CreateDirectory(m_Folder.File("file.txt"), true), System::IOException);
    EXPECT_EQ(ScratchFolder::Read(m_Folder.File("file.txt")), "x");
    EXPECT_THROW(Util::CreateDirectory(m_Folder.File("file.txt/sub"), false), System::IOException);
}

} // namespace
