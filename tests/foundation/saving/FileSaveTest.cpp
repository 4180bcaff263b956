/*
 * Checks a key-value store that keeps strings, ints and floats in one JSON file in the persistent
 * data folder. Setters change the store in memory and mark it dirty; the file is written on Save,
 * on pause or on quit, or after each change in immediate mode. The tests replay restarts by
 * destroying the store and building another over the same file, and send pause and quit through
 * PlayerLoop. They judge writes by the file itself, often removing it first so that its return
 * proves a write. Damaged files, failed writes and a missing data folder are covered as well.
 */
#include "foundation/saving/FileSave.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/PlayerLoop.h"

#include "support/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>

using KilnEngine::Application;
using KilnEngine::LogType;
using KilnEngine::PlayerLoop;
using KilnTests::ScratchFolder;
using Saving::FileSave;
namespace fs = std::filesystem;

namespace {

// Points the persistent data path at a scratch folder, so the store's file can be read, replaced
// and removed by the tests.
class FileSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Managers, delegates and application settings are process-wide, so they are cleared
        // before the test as well as after it.
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Application::ResetForTests();
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = m_Folder.Path();
        Application::Configure(settings);
    }
    void TearDown() override {
        // The store goes first, while the managers and the application settings it works with are
        // still in place.
        m_Save.reset();
        Singleton<FileSave>::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        Application::ResetForTests();
    }

    // A fresh instance over the file, as after a restart. The frame lets the
    // manager start, so it receives the application notifications.
    FileSave& Restart() {
        // The old store must be gone before the new one is built; a plain assignment would
        // construct the new one first and let the two overlap. References from an earlier Restart
        // dangle from here on, and changes that were not saved are lost.
        m_Save.reset();
        m_Save = std::make_unique<FileSave>();
        m_Frames.Step();
        return *m_Save;
    }

    std::string SaveFile() const { return m_Folder.File(FileSave::SAVE_FILE_NAME); }
    bool SaveFileExists() const { return fs::exists(SaveFile()); }
    std::string SaveFileText() const { return ScratchFolder::Read(SaveFile()); }
    void RemoveSaveFile() const { fs::remove(SaveFile()); }

    // Declared before m_Save, so the frame driver outlives the store.
    KilnEngine::FrameDriver m_Frames;
    ScratchFolder m_Folder{"file-save"};
    KilnEngine::LogCapture m_Log;
    std::unique_ptr<FileSave> m_Save;
};

} // namespace

TEST_F(FileSaveTest, FirstUseWithoutAFileIsAnEmptyStoreAndWritesNothing) {
    FileSave& save = Restart();
    EXPECT_EQ(save.SavePath(), SaveFile());
    EXPECT_FALSE(save.HasKey("k"));
    EXPECT_EQ(save.GetString("k"), std::nullopt);
    EXPECT_EQ(save.GetString("k", "d"), "d");
    EXPECT_EQ(save.GetInt("k"), 0);
    EXPECT_EQ(save.GetFloat("k"), 0.0f);
    // Reading does not make the store dirty, so neither event creates a file.
    PlayerLoop::DispatchApplicationPause(true);
    PlayerLoop::DispatchApplicationQuit();
    EXPECT_FALSE(SaveFileExists());

    save.SetInt("k", 1);
    EXPECT_FALSE(SaveFileExists()) << "a change alone must not write outside immediate mode";
    PlayerLoop::DispatchApplicationPause(true);
    EXPECT_TRUE(SaveFileExists());
    EXPECT_EQ(m_Log.Count(LogType::Warning), 0u);
}

TEST_F(FileSaveTest, IntsAndFloatsKeepTheirKindAcrossARestart) {
    FileSave& save = Restart();
    save.SetInt("int", 3);
    // The extreme ints must come back as ints, not turn into floats on the way through the text.
    save.SetInt("max", std::numeric_limits<int>::max());
    save.SetInt("min", std::numeric_limits<int>::min());
    save.SetFloat("whole", 3.0f);
    save.SetFloat("tenth", 0.1f);
    save.SetFloat("tiny", -2.5e-8f);
    save.SetFloat("huge", 3.0e38f);
    save.SetString("text", "勇者 \"quoted\"");
    save.SetString("null", std::nullopt);
    save.Save();

    // Compact JSON in the order the keys were added; whole floats keep their '.'.
    const std::string text = SaveFileText();
    // The search begins at the "null" key because the text value before it contains a space of its
    // own.
    EXPECT_EQ(text.find(' ', text.find("\"null\"")), std::string::npos);
    EXPECT_NE(text.find("\"int\":3,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"whole\":3.0,"), std::string::npos) << text;
    // Floats are written in their short form. Widened to double first, 0.1f would appear as
    // 0.10000000149011612.
    EXPECT_NE(text.find("\"tenth\":0.1,"), std::string::npos) << text;
    EXPECT_LT(text.find("\"int\""), text.find("\"text\""));
    // The temporary file used for the write must not stay behind.
    EXPECT_FALSE(fs::exists(KilnEngine::FileAtomic::TempPathFor(SaveFile())));

    FileSave& again = Restart();
    EXPECT_EQ(again.GetInt("int", -1), 3);
    EXPECT_EQ(again.GetInt("max", -1), std::numeric_limits<int>::max());
    EXPECT_EQ(again.GetInt("min", -1), std::numeric_limits<int>::min());
    EXPECT_EQ(again.GetFloat("whole", -1), 3.0f);
    // Compared exactly: the written text must bring back the same float, not one close to it.
    EXPECT_EQ(again.GetFloat("tenth", -1), 0.1f);
    EXPECT_EQ(again.GetFloat("tiny", -1), -2.5e-8f);
    EXPECT_EQ(again.GetFloat("huge", -1), 3.0e38f);
    EXPECT_EQ(again.GetString("text"), "勇者 \"quoted\"");
    // Kinds are not mixed up: an int is no float and a whole float no int.
    EXPECT_EQ(again.GetFloat("int", -1), -1.0f);
    EXPECT_EQ(again.GetInt("whole", -1), -1);
    // A null text is kept as a present key without a text.
    EXPECT_TRUE(again.HasKey("null"));
    EXPECT_EQ(again.GetString("null", "d"), "d");
}

TEST_F(FileSaveTest, NumbersWrittenByHandAreTypedByTheirForm) {
    // A number without fraction or exponent that fits 32 bits is an int. So 7 is an int while 7.0
    // and 1e2 are floats; 3000000000 is above 2147483647 and becomes a float. -2147483648 is the
    // lowest int, and one less is a float again.
    m_Folder.Write(FileSave::SAVE_FILE_NAME,
                   R"({"a":7,"b":7.0,"c":1e2,"d":3000000000,"e":-2147483648,"f":-2147483649,)"
                   R"("flag":true,"list":[1,"x"],"obj":{"y":2}})");
    FileSave& save = Restart();
    struct Case {
        const char* key;
        bool isInt;
        double value;
    } cases[] = {
        {"a", true, 7}, {"b", false, 7}, {"c", false, 100}, {"d", false, 3e9}, {"e", true, -2147483648.0},
        {"f", false, -2147483649.0},
    };
    for (const Case& c : cases) {
        if (c.isInt) {
            EXPECT_EQ(save.GetInt(c.key, 1), static_cast<int>(c.value)) << c.key;
            // The default 1.5 equals none of the stored values, so getting it back shows that the
            // getter refused the int.
            EXPECT_EQ(save.GetFloat(c.key, 1.5f), 1.5f) << c.key;
        } else {
            EXPECT_EQ(save.GetFloat(c.key, 1.5f), static_cast<float>(c.value)) << c.key;
            EXPECT_EQ(save.GetInt(c.key, 1), 1) << c.key;
        }
    }
    // Other JSON values are present but of no kind the getters serve; a
    // rewrite keeps them as they were.
    for (const char* key : {"flag", "list", "obj"}) {
        EXPECT_TRUE(save.HasKey(key));
        EXPECT_EQ(save.GetString(key, "d"), "d");
        EXPECT_EQ(save.GetInt(key, 9), 9);
    }
    // This change makes the store dirty; without it Save would write nothing and the checks below
    // would read the old file.
    save.SetInt("new", 1);
    save.Save();
    const auto json = nlohmann::json::parse(SaveFileText());
    EXPECT_EQ(json["list"], nlohmann::json::parse(R"([1,"x"])"));
    EXPECT_EQ(json["obj"]["y"], 2);
    // The rewrite must keep 7.0 a float, or GetFloat would stop finding it after the next restart.
    EXPECT_TRUE(json["b"].is_number_float());
    EXPECT_TRUE(json["a"].is_number_integer());
}

// A getter asked for another kind returns its default, even where the value could be converted,
// such as the text "5" or the float 5.0.
TEST_F(FileSaveTest, GettersNeverConvertBetweenKinds) {
    FileSave& save = Restart();
    save.SetInt("i", 5);
    save.SetFloat("f", 5.0f);
    save.SetString("s", "5");
    EXPECT_EQ(save.GetFloat("i", -1), -1.0f);
    EXPECT_EQ(save.GetString("i", "d"), "d");
    EXPECT_EQ(save.GetInt("f", -1), -1);
    EXPECT_EQ(save.GetString("f", "d"), "d");
    EXPECT_EQ(save.GetInt("s", -1), -1);
    EXPECT_EQ(save.GetFloat("s", -1), -1.0f);
    // Replacing changes the kind.
    save.SetString("i", "now text");
    EXPECT_EQ(save.GetInt("i", -1), -1);
    EXPECT_EQ(save.GetString("i"), "now text");
}

TEST_F(FileSaveTest, WritesHappenOnlyWhenDirtyAtPauseExitOrSave) {
    FileSave& save = Restart();
    save.SetInt("a", 1);
    PlayerLoop::DispatchApplicationPause(true);
    ASSERT_TRUE(SaveFileExists());

    // Pausing again without a change writes nothing (the removed file stays away).
    RemoveSaveFile();
    PlayerLoop::DispatchApplicationPause(true);
    save.Save();
    EXPECT_FALSE(SaveFileExists());

    // Resuming never writes, even when dirty.
    save.SetInt("a", 2);
    // Resuming leaves the change pending, and the quit that follows writes it.
    PlayerLoop::DispatchApplicationPause(false);
    EXPECT_FALSE(SaveFileExists());
    PlayerLoop::DispatchApplicationQuit();
    ASSERT_TRUE(SaveFileExists());
    EXPECT_EQ(SaveFileText(), R"({"a":2})");

    // Deleting an absent key is no change; DeleteAll always is.
    RemoveSaveFile();
    save.DeleteKey("absent");
    save.Save();
    EXPECT_FALSE(SaveFileExists());
    // The second call finds the store already empty and still counts as a change; the result is an
    // empty object, not a missing file.
    save.DeleteAll();
    save.DeleteAll();
    save.Save();
    EXPECT_EQ(SaveFileText(), "{}");
}

TEST_F(FileSaveTest, ImmediateModeWritesEveryChange) {
    FileSave& save = Restart();
    // From here on each setter or effective delete writes the whole store, not just the changed
    // key. Removing the file between the calls ties each write to one call.
    save.ImmediatelySaveMode = true;
    save.SetString("s", "x");
    EXPECT_EQ(SaveFileText(), R"({"s":"x"})");
    RemoveSaveFile();
    save.SetFloat("f", 1.25f);
    EXPECT_EQ(SaveFileText(), R"({"s":"x","f":1.25})");
    RemoveSaveFile();
    save.DeleteKey("s");
    EXPECT_EQ(SaveFileText(), R"({"f":1.25})");
    RemoveSaveFile();
    // Deleting a key that is not there changes nothing, so it writes nothing in immediate mode
    // either.
    save.DeleteKey("absent");
    EXPECT_FALSE(SaveFileExists());
    save.DeleteAll();
    EXPECT_EQ(SaveFileText(), "{}");
}

TEST_F(FileSaveTest, AFailedWriteIsSilentAndRetriedAtTheNextSave) {
    FileSave& save = Restart();
    save.SetInt("a", 1);
    // A folder where the temp file must go makes the write fail.
    fs::create_directories(KilnEngine::FileAtomic::TempPathFor(SaveFile()));
    PlayerLoop::DispatchApplicationPause(true);
    EXPECT_FALSE(SaveFileExists());
    // The failure leaves no log entry; a caller sees it only by the file not appearing.
    EXPECT_TRUE(m_Log.Entries().empty());

    fs::remove(KilnEngine::FileAtomic::TempPathFor(SaveFile()));
    // No setter has run since the failed attempt, so this write shows that the store stayed dirty.
    PlayerLoop::DispatchApplicationPause(true);
    EXPECT_EQ(SaveFileText(), R"({"a":1})");
}

TEST_F(FileSaveTest, ADamagedFileWarnsOnceReadsEmptyAndIsReplacedAtTheFirstWrite) {
    // Plain text, a cut-off object, valid JSON whose top level is an array, a number or a string,
    // and an object with a byte that is not valid UTF-8.
    const std::string damaged[] = {"not json", "{\"a\":1", "[1,2]", "42", "\"text\"", "{\"a\":\xff}"};
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        // Clears the entries of the previous content, so that the counts below belong to this one.
        m_Log.Clear();
        m_Folder.Write(FileSave::SAVE_FILE_NAME, content);
        FileSave& save = Restart();
        EXPECT_FALSE(save.HasKey("a"));
        EXPECT_EQ(save.GetInt("a", -1), -1);
        // Two reads have been made by now, yet the warning appears once.
        EXPECT_EQ(m_Log.Count(LogType::Warning, "FileSave.SavedDic, Exception:"), 1u);

        // Reading and pausing keep the damaged file; the first change replaces it.
        PlayerLoop::DispatchApplicationPause(true);
        // A damaged file is not a change, so the pause leaves its bytes untouched.
        EXPECT_EQ(SaveFileText(), content);
        save.SetInt("b", 2);
        PlayerLoop::DispatchApplicationPause(true);
        EXPECT_EQ(SaveFileText(), R"({"b":2})");
        EXPECT_EQ(m_Log.Count(LogType::Warning), 1u);
    }
}

TEST_F(FileSaveTest, EmptyOrNullFileIsAnEmptyStoreWithoutWarning) {
    // The last content is a normal object behind a UTF-8 byte order mark, which must be skipped
    // when reading.
    for (const char* content : {"", "  \n", "null", "\xEF\xBB\xBF{\"a\":1}"}) {
        m_Folder.Write(FileSave::SAVE_FILE_NAME, content);
        FileSave& save = Restart();
        // The expectation is taken from the content: only the last one contains the letter a, so
        // only there must the key exist.
        EXPECT_EQ(save.HasKey("a"), std::string(content).find("a") != std::string::npos) << content;
    }
    EXPECT_EQ(m_Log.Count(LogType::Warning), 0u);
}

TEST_F(FileSaveTest, TextThatCouldNotBeWrittenIsRefusedAndTheStoreStaysSavable) {
    FileSave& save = Restart();
    save.SetInt("ok", 1);
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. Values and keys are both
    // checked, and the refused entry must not reach the store, where it would spoil later saves.
    EXPECT_THROW(save.SetString("bad", std::string("\xC3\x28")), System::ArgumentException);
    EXPECT_THROW(save.SetInt(std::string("\xff"), 1), System::ArgumentException);
    EXPECT_FALSE(save.HasKey("bad"));
    // A float JSON cannot hold becomes null; everything else survives.
    save.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    save.Save();
    FileSave& again = Restart();
    EXPECT_EQ(again.GetInt("ok"), 1);
    EXPECT_TRUE(again.HasKey("nan"));
    EXPECT_EQ(again.GetFloat("nan", 2.0f), 2.0f);
}

TEST_F(FileSaveTest, WithoutAPersistentFolderTheStoreLivesInMemory) {
    // Takes back the data path that SetUp configured, leaving the store without a place for its
    // file.
    Application::ResetForTests();
    FileSave& save = Restart();
    EXPECT_EQ(save.SavePath(), "");
    save.SetInt("a", 1);
    save.Save();
    PlayerLoop::DispatchApplicationQuit();
    EXPECT_EQ(save.GetInt("a"), 1);
    // Neither Save nor quit may fall back to some file; the value stays readable in memory.
    EXPECT_TRUE(fs::is_empty(m_Folder.Path()));
}

TEST_F(FileSaveTest, TheSingleInstanceSavesOnPause) {
    FileSave* save = Singleton<FileSave>::Instance();
    EXPECT_EQ(save, Singleton<FileSave>::Instance());
    // The instance needs a frame to start before it receives pause, just as in Restart.
    m_Frames.Step();
    save->SetInt("via", 7);
    PlayerLoop::DispatchApplicationPause(true);
    EXPECT_EQ(SaveFileText(), R"({"via":7})");
}

TEST_F(FileSaveTest, ADestroyedStoreIsNoLongerCalledByTheEvents) {
    FileSave& save = Restart();
    save.SetInt("a", 1);
    // Destroys the store with a change still pending. No file appears, so neither the destructor
    // nor the later events write it.
    m_Save.reset();
    PlayerLoop::DispatchApplicationPause(true);
    PlayerLoop::DispatchApplicationQuit();
    EXPECT_FALSE(SaveFileExists());
}
