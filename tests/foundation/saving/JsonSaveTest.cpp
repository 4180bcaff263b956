/*
 * Checks how JsonSave moves one record between memory and a JSON file. Binding a path and setting
 * the object touch no file; Load replaces the object from disk, and Save writes it, or deletes the
 * file when there is no object. Failures do not reach the caller as exceptions: an unreadable file
 * yields no object, and a failed write leaves a text in the catch log, which the fixture swaps for
 * a recorder.
 */
#include "foundation/saving/JsonSave.h"

#include "foundation/seams/CatchLog.h"

#include "kiln/base/JsonSchema.h"
#include "kiln/engine/FileAtomic.h"

#include "support/ScratchFolder.h"
#include "support/CatchLogRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using KilnTests::ScratchFolder;
namespace fs = std::filesystem;

namespace JsonSaveTests {
struct VersionRecord {
    std::string app_ver;
    int hot_ver = 0;
};
} // namespace JsonSaveTests

KILN_JSON_SCHEMA(JsonSaveTests::VersionRecord, KeepDefault, Field("app_ver", &JsonSaveTests::VersionRecord::app_ver),
                 Field("hot_ver", &JsonSaveTests::VersionRecord::hot_ver));

namespace {

using JsonSaveTests::VersionRecord;

class JsonSaveTest : public ::testing::Test {
protected:
    // The seam is process-wide, so TearDown must reset it or later tests would log into this
    // fixture's recorder.
    void SetUp() override { Foundation::Seams::CatchLog::Set(m_CatchLog); }
    void TearDown() override { Foundation::Seams::CatchLog::Reset(); }

    std::string Path() const { return m_Folder.File("version_save"); }

    ScratchFolder m_Folder{"json-save"};
    std::shared_ptr<KilnTests::CatchLogRecorder> m_CatchLog = std::make_shared<KilnTests::CatchLogRecorder>();
};

} // namespace

TEST_F(JsonSaveTest, SavesCompactAndLoadsBack) {
    JsonSave<VersionRecord> save;
    save.BindFilePath(Path());
    EXPECT_FALSE(fs::exists(Path())) << "binding reads and writes nothing";
    save.set_MappingObj(VersionRecord{"1.2.3", 45});
    EXPECT_FALSE(fs::exists(Path())) << "setting the object does not write";
    save.Save();
    EXPECT_EQ(ScratchFolder::Read(Path()), R"({"app_ver":"1.2.3","hot_ver":45})");
    // No temporary file may remain beside the saved one after a successful write.
    EXPECT_FALSE(fs::exists(KilnEngine::FileAtomic::TempPathFor(Path())));

    JsonSave<VersionRecord> again;
    again.Load(Path());
    ASSERT_TRUE(again.MappingObj());
    EXPECT_EQ(again.MappingObj()->app_ver, "1.2.3");
    EXPECT_EQ(again.MappingObj()->hot_ver, 45);
    EXPECT_TRUE(m_CatchLog->Messages().empty());
}

TEST_F(JsonSaveTest, UnreadableFilesGiveNoObject) {
    // In order: an empty file, a JSON null, broken syntax, a field of the wrong type, and an array
    // where an object is expected.
    const char* contents[] = {"", "null", "not json", R"({"hot_ver":"text"})", "[1]"};
    for (const char* content : contents) {
        m_Folder.Write("version_save", content);
        JsonSave<VersionRecord> save;
        // A prior object makes the check meaningful: a failed Load must clear it, not leave "old"
        // in place.
        save.set_MappingObj(VersionRecord{"old", 1});
        save.Load(Path());
        EXPECT_FALSE(save.MappingObj()) << content;
        // The path stays bound after a failed Load, so a later Save still has a target.
        EXPECT_EQ(save.FilePath(), Path());
    }
    fs::remove(Path());
    JsonSave<VersionRecord> missing;
    missing.Load(Path());
    EXPECT_FALSE(missing.MappingObj());
}

TEST_F(JsonSaveTest, SavingNoObjectDeletesTheFileOnlyWhenAsked) {
    m_Folder.Write("version_save", R"({"app_ver":"1"})");
    JsonSave<VersionRecord> keep;
    // Turned off here and left alone for the second instance below, which shows that deletion is
    // the default.
    keep.RemoveWhenNullObj = false;
    keep.BindFilePath(Path());
    keep.Save();
    EXPECT_TRUE(fs::exists(Path()));

    JsonSave<VersionRecord> remove;
    remove.BindFilePath(Path());
    remove.Save();
    EXPECT_FALSE(fs::exists(Path()));
    remove.Save(); // nothing left to delete
    EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(JsonSaveTest, WithoutAPathNothingHappens) {
    JsonSave<VersionRecord> save;
    save.set_MappingObj(VersionRecord{"1", 1});
    save.Save();
    EXPECT_TRUE(fs::is_empty(m_Folder.Path()));
    EXPECT_TRUE(m_CatchLog->Messages().empty());
}

TEST_F(JsonSaveTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    m_Folder.Write("version_save", R"({"app_ver":"old","hot_ver":1})");
    // A directory occupying the temporary file's path makes the write fail before the real file is
    // replaced. Load still works, since it reads the real path.
    fs::create_directories(KilnEngine::FileAtomic::TempPathFor(Path()));
    JsonSave<VersionRecord> save;
    save.Load(Path());
    save.set_MappingObj(VersionRecord{"new", 2});
    save.Save();
    EXPECT_EQ(m_CatchLog->Messages(), (std::vector<std::string>{"JsonSave.Save> save json error"}));
    EXPECT_EQ(ScratchFolder::Read(Path()), R"({"app_ver":"old","hot_ver":1})");

    // Text that JSON cannot carry fails the same way instead of writing half a file.
    fs::remove(KilnEngine::FileAtomic::TempPathFor(Path()));
    // The byte 0xFF never occurs in valid UTF-8, so serialisation fails. The blocking directory is
    // removed first, which leaves the text as the only cause of the second message.
    save.set_MappingObj(VersionRecord{std::string("\xff"), 3});
    save.Save();
    EXPECT_EQ(m_CatchLog->Messages().size(), 2u);
    EXPECT_EQ(ScratchFolder::Read(Path()), R"({"app_ver":"old","hot_ver":1})");
}
