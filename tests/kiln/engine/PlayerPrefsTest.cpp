/*
 * Tests a key-value store that keeps typed values in memory and writes them to a JSON file on
 * Save, on pause and on quit. Each fixture test gets its own scratch folder as the persistent data
 * path, and ReloadForTests plays the part of a restart by dropping the memory and reading the file
 * again. The store loads and subscribes to application events on first use, so it has to be reset
 * after Application is configured. The rest covers damaged files, failed writes and reads from
 * other threads.
 */
#include "kiln/engine/PlayerPrefs.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"

#include "support/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

using namespace KilnEngine;
using KilnTests::ScratchFolder;
namespace fs = std::filesystem;

namespace {
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetForTests();
        // The data path has to be set before the store is first used, since that use looks for the
        // file there.
        ApplicationSettings settings;
        settings.persistentDataPath = m_Folder.Path();
        Application::Configure(settings);
        // After Application: its reset drops subscribers, the store subscribes on its next use.
        PlayerPrefs::ResetForTests();
    }
    // Runs before the members are destroyed, so the store is reset while the scratch folder and
    // the log capture still exist.
    void TearDown() override {
        PlayerPrefs::ResetForTests();
        Application::ResetForTests();
    }

    std::string PrefsFile() const { return m_Folder.File(std::string(PlayerPrefs::FileName)); }
    // Raw text from disk, bypassing the store, so tests can check what was really written.
    std::string FileText() const { return ScratchFolder::Read(PrefsFile()); }

    ScratchFolder m_Folder{"player-prefs"};
    LogCapture m_Log;
};
} // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveARestartAfterSave) {
    PlayerPrefs::SetString("name", "Hero 勇者 🐉");
    PlayerPrefs::SetString("emoji key 🔑", "");
    PlayerPrefs::SetInt("level", -42);
    PlayerPrefs::SetInt("max", std::numeric_limits<int>::max());
    PlayerPrefs::SetInt("min", std::numeric_limits<int>::min());
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    // JSON numbers can't express NaN or infinity, so these two values need a form of their own in
    // the file.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    PlayerPrefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::FilePath(), PrefsFile());

    // From here on the values can only come from the file.
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Hero 勇者 🐉");
    EXPECT_TRUE(PlayerPrefs::HasKey("emoji key 🔑"));
    EXPECT_EQ(PlayerPrefs::GetInt("level"), -42);
    EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int>::max());
    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int>::min());
    // Exact comparison is intended: a float must come back as the same value, down to the smallest
    // denormal below.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    // NaN never equals itself, so EXPECT_EQ would fail even after a correct round trip.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(m_Log.Count(LogType::Error), 0u);
}

TEST_F(PlayerPrefsTest, FileUsesTheDocumentedFormat) {
    PlayerPrefs::SetString("s", "text");
    PlayerPrefs::SetInt("i", 7);
    PlayerPrefs::SetFloat("f", 1.5f);
    PlayerPrefs::Save();
    auto json = nlohmann::json::parse(FileText());
    // Both sides are parsed, so key order and spacing don't matter. Each entry holds a type tag
    // "t" and a value "v"; changing these names would make existing files unreadable.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"f":{"t":"f","v":1.5},"i":{"t":"i","v":7},"s":{"t":"s","v":"text"}})"));
}

TEST_F(PlayerPrefsTest, UnsavedValuesAreLostOnRestart) {
    PlayerPrefs::SetInt("coins", 5);
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    // Reloading must not write the pending value on its way out.
    EXPECT_FALSE(fs::exists(PrefsFile()));
}

TEST_F(PlayerPrefsTest, PauseAndQuitSaveWithoutAnExplicitSave) {
    PlayerPrefs::SetInt("coins", 5);
    Application::RaisePause(false); // resuming writes nothing
    EXPECT_FALSE(fs::exists(PrefsFile()));
    Application::RaisePause(true);
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);

    PlayerPrefs::SetInt("coins", 6);
    // Quitting saves the changed value without a Save call, just as pausing did above.
    Application::RaiseQuitting();
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 6);

    // Reloading re-subscribes exactly once: a pause after it still saves.
    PlayerPrefs::SetInt("coins", 7);
    Application::RaisePause(true);
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 7);
    // Several reloads have happened by now; a count above 1 would mean that each one added another
    // handler.
    EXPECT_EQ(Application::PauseChanged().Count(), 1u);
}

TEST_F(PlayerPrefsTest, WritesOnlyWhenSomethingChanged) {
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::Save();
    // With the file removed, any later write shows up as the file coming back. A clean Save, a
    // pause and a set of the same value must not bring it back; the change to "2" must.
    fs::remove(PrefsFile());
    PlayerPrefs::Save();
    Application::RaisePause(true);
    PlayerPrefs::SetString("a", "1"); // same value: no change
    PlayerPrefs::Save();
    EXPECT_FALSE(fs::exists(PrefsFile()));
    PlayerPrefs::SetString("a", "2");
    PlayerPrefs::Save();
    EXPECT_TRUE(fs::exists(PrefsFile()));
}

TEST_F(PlayerPrefsTest, GetOfAnotherTypeReturnsTheDefault) {
    PlayerPrefs::SetString("s", "12");
    PlayerPrefs::SetInt("i", 12);
    PlayerPrefs::SetFloat("f", 12.0f);
    // Nothing is converted between types, not even the text "12" to an int or the int 12 to a
    // float. A mismatch acts like a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("s", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing", 2.5f), 2.5f);
    // A set replaces the key whatever type it had.
    PlayerPrefs::SetInt("s", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("s"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("s", "gone"), "gone");
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllPersist) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::SetInt("c", 3);
    PlayerPrefs::Save();
    PlayerPrefs::DeleteKey("a");
    // Deleting an unknown key does nothing and must not disturb the other entries.
    PlayerPrefs::DeleteKey("never there");
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

    PlayerPrefs::DeleteAll();
    // The deletion shows in memory at once, but reaches the file only with the Save below.
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    // An emptied store is written as an empty object; the file itself stays.
    EXPECT_EQ(nlohmann::json::parse(FileText()), nlohmann::json::object());
}

TEST_F(PlayerPrefsTest, InvalidUtf8IsRefusedAndChangesNothing) {
    const std::string bad[] = {"\xff", "\xc0\xaf" /* overlong '/' */, "\xed\xa0\x80" /* surrogate */, "abc\xe4\xb8"};
    // Each bad text is tried both as a value and as a key, because both end up in the JSON file.
    for (const auto& text : bad) {
        EXPECT_THROW(PlayerPrefs::SetString("k", text), System::ArgumentException);
        EXPECT_THROW(PlayerPrefs::SetString(text, "v"), System::ArgumentException);
        EXPECT_THROW(PlayerPrefs::SetInt(text, 1), System::ArgumentException);
    }
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    // A refused set leaves nothing pending, so this Save has nothing to write.
    PlayerPrefs::Save();
    EXPECT_FALSE(fs::exists(PrefsFile()));
}

namespace {
// One broken file: the name labels a failure in the test output, and the content is a std::string
// so that it may contain zero bytes.
struct DamagedCase {
    const char* name;
    std::string content;
};

// The first entry passes its length of 13 because a plain C string would end at the leading zero
// byte. Some entries are valid JSON with an unusable value: 4294967296 is 2^32 and doesn't fit a
// 32-bit int, and 1e300 fits a double but not a float. The two deep ones would exhaust the stack
// of a parser that recurses once per bracket.
const DamagedCase kDamaged[] = {
    {"garbage bytes", std::string("\x00\xff\xfe garbage \x01", 13)},
    {"truncated", R"({"a":{"t":"s","v":"hel)"},
    {"empty file", ""},
    {"array", R"([1,2,3])"},
    {"entry not an object", R"({"a":5})"},
    {"unknown type", R"({"a":{"t":"x","v":1}})"},
    {"type and value disagree", R"({"a":{"t":"i","v":"7"}})"},
    {"int out of range", R"({"a":{"t":"i","v":4294967296}})"},
    {"fraction as int", R"({"a":{"t":"i","v":1.5}})"},
    {"float out of range", R"({"a":{"t":"f","v":1e300}})"},
    {"missing value", R"({"a":{"t":"s"}})"},
    {"invalid UTF-8 text", "{\"a\":{\"t\":\"s\",\"v\":\"\xff\"}}"},
    {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    {"deep nesting cut", std::string(100000, '{')},
};
} // namespace

TEST_F(PlayerPrefsTest, DamagedFileIsReportedOnceStartsEmptyAndIsReplacedOnSave) {
    for (const auto& c : kDamaged) {
        SCOPED_TRACE(c.name);
        m_Folder.Write(std::string(PlayerPrefs::FileName), c.content);
        PlayerPrefs::ReloadForTests();
        // Cleared after the reload, and the error is still counted below: the file is read at the
        // first access, here HasKey, not by ReloadForTests.
        m_Log.Clear();

        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        // This second read must not report the damage again; the count below stays at 1.
        EXPECT_EQ(PlayerPrefs::GetString("a", "d"), "d");
        EXPECT_EQ(m_Log.Count(LogType::Error, "PlayerPrefs, damaged preferences file:"), 1u);
        EXPECT_TRUE(m_Log.Contains(", starting empty"));

        PlayerPrefs::Save(); // nothing set, but the damaged file still gets replaced
        // Damage alone counts as a pending change, so Save replaces the file with an empty object.
        EXPECT_EQ(nlohmann::json::parse(FileText()), nlohmann::json::object());
        PlayerPrefs::SetInt("b", 1);
        PlayerPrefs::Save();
        PlayerPrefs::ReloadForTests();
        EXPECT_EQ(PlayerPrefs::GetInt("b"), 1);
        // Still the one report from the start of this round: the replaced file loads without
        // complaint.
        EXPECT_EQ(m_Log.Count(LogType::Error), 1u);
    }
}

TEST_F(PlayerPrefsTest, LogHandlerMayReadPreferencesWhileTheDamageIsReported) {
    m_Folder.Write(std::string(PlayerPrefs::FileName), "not json");
    int seen = -1;
    auto id = Debug::AddLogHandler([&](const std::string&, const std::string&, LogType) {
        // Calls back into the store from inside its own damage report. This would hang or recurse
        // if the report were made under a held lock or before the store counted as loaded.
        seen = PlayerPrefs::GetInt("log.level", 3);
    });
    // First use of the store: it loads the broken file, which triggers the handler.
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    // The handler holds a reference to the local variable seen, so it must be removed before the
    // test returns.
    Debug::RemoveLogHandler(id);
    EXPECT_EQ(seen, 3);
}

TEST_F(PlayerPrefsTest, UnreadableFileIsTreatedAsDamaged) {
    fs::create_directory(PrefsFile()); // a folder where the file should be
    EXPECT_EQ(PlayerPrefs::GetInt("a", 9), 9);
    EXPECT_EQ(m_Log.Count(LogType::Error, "damaged preferences file"), 1u);
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save(); // can't replace a folder: logged, no crash
    EXPECT_EQ(m_Log.Count(LogType::Error, "PlayerPrefs.Save, write failed"), 1u);
    // A failed Save loses nothing in memory.
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, FailedWriteKeepsTheOldFileAndRetriesLater) {
    PlayerPrefs::SetString("k", "old");
    PlayerPrefs::Save();
    const std::string before = FileText();
    // A folder at the temp path blocks the write before the real file is touched, so the old
    // content must survive unchanged.
    fs::create_directory(FileAtomic::TempPathFor(PrefsFile())); // temp file can't be written

    PlayerPrefs::SetString("k", "new");
    PlayerPrefs::Save();
    EXPECT_EQ(m_Log.Count(LogType::Error, "PlayerPrefs.Save, write failed"), 1u);
    EXPECT_EQ(FileText(), before);

    fs::remove(FileAtomic::TempPathFor(PrefsFile()));
    // The failed Save left the change pending, so a pause is enough to write it without another
    // set.
    Application::RaisePause(true); // still pending: written now
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "new");
}

TEST_F(PlayerPrefsTest, MissingFolderIsCreatedOnSave) {
    ScratchFolder root("player-prefs-nested");
    ApplicationSettings settings;
    // None of these three folder levels exists yet, so Save has to create the whole chain.
    settings.persistentDataPath = root.File("not/yet/there");
    Application::Configure(settings);
    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    // The file name is spelled out here, so renaming PlayerPrefs::FileName breaks this test;
    // players' saved files depend on that name.
    EXPECT_TRUE(fs::is_regular_file(root.File("not/yet/there/playerprefs.json")));
}

TEST_F(PlayerPrefsTest, WithoutAPersistentFolderValuesStayInMemory) {
    Application::Configure(ApplicationSettings{});
    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    // The second Save also has nowhere to write, but the warning must appear only once.
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_EQ(PlayerPrefs::FilePath(), "");
    EXPECT_EQ(m_Log.Count(LogType::Warning, "PlayerPrefs.Save, no persistent data folder"), 1u);
}

TEST_F(PlayerPrefsTest, AFailingSubscriberDoesNotStopThePauseSave) {
    // Runs before the store's own handler, which subscribes on first use.
    Application::PauseChanged() += System::Action<bool>([](bool) { throw std::runtime_error("bad"); });
    // First use, so the store subscribes here, behind the throwing handler. The pause event has to
    // carry on past that exception to reach it.
    PlayerPrefs::SetInt("a", 2);
    Application::RaisePause(true);
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
}

// Doesn't use the fixture, so it sets up and resets Application and the store itself. Reader
// threads poll the store while the main thread sets values and saves.
TEST(PlayerPrefsThreaded, PoolThreadsReadWhileTheMainThreadWritesAndSaves) {
    ScratchFolder folder("player-prefs-threads");
    Application::ResetForTests();
    ApplicationSettings settings;
    settings.persistentDataPath = folder.Path();
    Application::Configure(settings);
    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetInt("counter", 0); // first use on the main thread

    constexpr int kReaders = 4;
    constexpr int kWrites = 200;
    std::atomic<bool> stop{false};
    // The writer only raises the counter, so a reader that sees a smaller number than before has
    // been given a stale or broken value.
    std::atomic<int> regressions{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            int last = 0;
            while (!stop.load()) {
                int now = PlayerPrefs::GetInt("counter");
                if (now < last) ++regressions;
                last = now;
                (void)PlayerPrefs::GetString("name");
                (void)PlayerPrefs::HasKey("counter");
            }
        });
    }
    for (int i = 1; i <= kWrites; ++i) {
        PlayerPrefs::SetInt("counter", i);
        PlayerPrefs::SetString("name", "v" + std::to_string(i));
        // Saves at 20, 40 and so on up to 200, ten times in all. The last one falls on the final
        // write, so the reload below finds kWrites without another Save.
        if (i % 20 == 0) PlayerPrefs::Save();
    }
    stop = true;
    // The readers use stop, regressions and the store, so they must be finished before the result
    // is read and the store is reloaded and reset.
    for (auto& t : readers) t.join();
    EXPECT_EQ(regressions.load(), 0);
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("counter"), kWrites);

    // Reset by hand, in the same order as TearDown, while the scratch folder still exists.
    PlayerPrefs::ResetForTests();
    Application::ResetForTests();
}
