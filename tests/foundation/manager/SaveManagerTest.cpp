/*
 * Exercises SaveManager against real files in a scratch folder: short values go into the key store
 * reached through Saver(), while the hot info list, the version record and the primary configs
 * each have a file under conf/. A typical test sets a value, looks at the raw key or file, then
 * calls Restart and reads again, which tells a stored value from a merely cached one. The
 * singletons and the engine settings are process-wide, so the fixture clears them around each
 * test. The last test reads the hot info from several threads at once.
 */
#include "foundation/manager/SaveManager.h"

#include "foundation/config/AppConst.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/saving/FileSave.h"
#include "foundation/manager/SaveManagerSavedSettings.h"
#include "foundation/zipping/GZip.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SystemInfo.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using KilnEngine::SystemLanguage;
using KilnTests::ScratchFolder;
using Manager::SaveManager;
using Saving::FileSave;
namespace fs = std::filesystem;

namespace {

// A clean save file and settings manager over a scratch folder; Restart()
// saves and drops both singletons, as a new run of the client would.
class SaveManagerTest : public ::testing::Test {
protected:
    // Order matters: the resets come first and Configure then points the persistent path at the
    // scratch folder. AppConst is reset after Configure, so nothing it took from an earlier path
    // is left when the first manager is made.
    void SetUp() override {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        KilnEngine::Application::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = m_Folder.Path();
        KilnEngine::Application::Configure(settings);
        AppConst::ResetForTests();
    }
    void TearDown() override {
        // The singletons go first, while the settings they were built over are still in place.
        DropInstances();
        AppConst::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
        KilnEngine::Application::ResetForTests();
    }

    // Drops the instances without saving. Restart saves beforehand; a test that wants the file on
    // disk to count, and not what is in memory, calls this directly.
    static void DropInstances() {
        Singleton<SaveManager>::ResetForTests();
        Singleton<FileSave>::ResetForTests();
        Singleton<Zipping::GZip>::ResetForTests();
    }

    // Makes the manager on first use, so a test can prepare the language, the configuration or a
    // file before the first call and have the new manager see it.
    SaveManager& Manager() { return *Singleton<SaveManager>::Instance(); }
    Saving::ISave& Store() { return Manager().Saver(); }

    // References from Manager() or Store() taken before this call belong to the dropped instances;
    // use the returned one or ask again. The HasInstance check avoids making a save file object
    // just to save it.
    SaveManager& Restart() {
        if (Singleton<FileSave>::HasInstance()) Singleton<FileSave>::Instance()->Save();
        DropInstances();
        return Manager();
    }

    void SetSystemLanguage(SystemLanguage language) {
        KilnEngine::DeviceSettings device;
        device.systemLanguage = language;
        KilnEngine::SystemInfo::Configure(device);
    }

    std::string ConfFile(const std::string& name) const { return m_Folder.File("conf/" + name); }

    // Builds for abroad are told by the applied configuration.
    static void SetAbroad(bool abroad) {
        auto conf = std::make_shared<RemoteConfig>();
        conf->is_abroad = abroad;
        AppConst::set_RemoteConf(conf);
    }

    KilnEngine::FrameDriver m_Frames;
    ScratchFolder m_Folder{"save-manager"};
    KilnEngine::LogCapture m_Log;
};

TEST_F(SaveManagerTest, FirstStartTakesTheSystemLanguage) {
    struct Case {
        bool abroad;
        SystemLanguage language;
        const char* code;
    };
    const Case cases[] = {
        {true, SystemLanguage::French, "fr"},
        {true, SystemLanguage::ChineseTraditional, "zh-tw"},
        {true, SystemLanguage::SerboCroatian, "sh"},
        {true, SystemLanguage::Unknown, "en"}, // no code: the default abroad
        {true, static_cast<SystemLanguage>(77), "en"},
        {false, SystemLanguage::French, "zh-cn"},
        {false, SystemLanguage::Unknown, "zh-cn"},
    };
    // DeleteAll removes the code stored by the case before. Without it the second case would read
    // back "fr" instead of taking "zh-tw" from the system language. Restart then saves the emptied
    // store and drops the cached code, so each case is a true first start.
    for (const Case& c : cases) {
        Store().DeleteAll();
        SetAbroad(c.abroad);
        SetSystemLanguage(c.language);
        SaveManager& manager = Restart();
        EXPECT_EQ(manager.LangCodeSaved(), c.code) << static_cast<int>(c.language);
        // The code picked at a first start is written back at once, so a later change of the
        // system language no longer matters.
        EXPECT_EQ(Store().GetString(SaveManager::LANGUAGE_SAVE_KEY), "{\"id\":\"" + std::string(c.code) + "\"}");
    }
}

TEST_F(SaveManagerTest, StoredLanguageWinsAndIsStoredAgain) {
    SetAbroad(true);
    SetSystemLanguage(SystemLanguage::French);
    // Spaces and an extra member are accepted on reading. The key is then rewritten in compact
    // form with the id alone, which the last check of this test compares as exact text.
    Store().SetString(SaveManager::LANGUAGE_SAVE_KEY, R"({ "id" : "de", "other": 1 })");
    EXPECT_EQ(Manager().LangCodeSaved(), "de");
    EXPECT_EQ(Store().GetString(SaveManager::LANGUAGE_SAVE_KEY), R"({"id":"de"})");
}

TEST_F(SaveManagerTest, DamagedLanguageKeyGivesTheDefaultAndIsRepaired) {
    // French is set on purpose: if a damaged key were handled like a missing one, the builds for
    // abroad would give "fr". The expected "en" shows that a present but unreadable key leads to
    // the default and not to the system language.
    SetSystemLanguage(SystemLanguage::French);
    const char* const damaged[] = {"not json", "", "null", R"({"code":"fr"})", R"({"id":5})", R"({"id":""})", "[\"fr\"]"};
    for (bool abroad : {true, false}) {
        for (const char* text : damaged) {
            SetAbroad(abroad);
            Store().SetString(SaveManager::LANGUAGE_SAVE_KEY, text);
            SaveManager& manager = Restart();
            const std::string expected = abroad ? "en" : "zh-cn";
            EXPECT_EQ(manager.LangCodeSaved(), expected) << text;
            EXPECT_EQ(Store().GetString(SaveManager::LANGUAGE_SAVE_KEY), "{\"id\":\"" + expected + "\"}") << text;
        }
    }
    // A key holding a number is no text either.
    Store().SetInt(SaveManager::LANGUAGE_SAVE_KEY, 3);
    // The loop above ended with abroad set to false, hence the default "zh-cn".
    EXPECT_EQ(Restart().LangCodeSaved(), "zh-cn");
}

TEST_F(SaveManagerTest, LanguageIsCachedUntilCleared) {
    SetAbroad(true);
    SetSystemLanguage(SystemLanguage::French);
    EXPECT_EQ(Manager().LangCodeSaved(), "fr");
    // Changes the store behind the manager's back. The cached "fr" hides the new text until
    // clearLanguageCode drops it, and only then is the key read again.
    Store().SetString(SaveManager::LANGUAGE_SAVE_KEY, R"({"id":"ja"})");
    EXPECT_EQ(Manager().LangCodeSaved(), "fr");
    Manager().clearLanguageCode();
    EXPECT_EQ(Manager().LangCodeSaved(), "ja");
    // Kept across a restart.
    EXPECT_EQ(Restart().LangCodeSaved(), "ja");
}

TEST_F(SaveManagerTest, SettingTheLanguage) {
    Manager().set_LangCodeSaved(std::string("ko"));
    EXPECT_EQ(Manager().LangCodeSaved(), "ko");
    EXPECT_EQ(Store().GetString(SaveManager::LANGUAGE_SAVE_KEY), R"({"id":"ko"})");
    // No value and an empty string mean the same here: both delete the key instead of storing an
    // empty id.
    Manager().set_LangCodeSaved(std::nullopt);
    EXPECT_FALSE(Store().HasKey(SaveManager::LANGUAGE_SAVE_KEY));
    Manager().set_LangCodeSaved(std::string("ru"));
    Manager().set_LangCodeSaved(std::string(""));
    EXPECT_FALSE(Store().HasKey(SaveManager::LANGUAGE_SAVE_KEY));
}

TEST_F(SaveManagerTest, DeviceNumberIsMadeOnceAndKept) {
    const std::string first = Manager().DeviceNoSaved();
    // Exactly 32 lowercase hex digits, with no dashes or braces; the key holds the same text
    // without any JSON around it.
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(Store().GetString(SaveManager::DEVICE_NO_KEY), first);
    EXPECT_EQ(Manager().DeviceNoSaved(), first);
    EXPECT_EQ(Restart().DeviceNoSaved(), first);

    // A fresh store gets a new number.
    fs::remove(m_Folder.File(FileSave::SAVE_FILE_NAME));
    DropInstances();
    const std::string second = Manager().DeviceNoSaved();
    EXPECT_EQ(second.size(), 32u);
    EXPECT_NE(second, first);
}

TEST_F(SaveManagerTest, DeviceNumberKeyWithoutTextIsReplaced) {
    // An empty text counts as no number, so a new one is made and stored over it.
    Store().SetString(SaveManager::DEVICE_NO_KEY, "");
    const std::string made = Restart().DeviceNoSaved();
    EXPECT_EQ(made.size(), 32u);
    EXPECT_EQ(Store().GetString(SaveManager::DEVICE_NO_KEY), made);

    // Any other text is kept: the 32-digit form is not demanded of a number that is already
    // stored.
    Store().SetString(SaveManager::DEVICE_NO_KEY, "kept-as-it-was");
    EXPECT_EQ(Restart().DeviceNoSaved(), "kept-as-it-was");
}

TEST_F(SaveManagerTest, BuildTimestamp) {
    EXPECT_EQ(Manager().BuildTimestamp(), std::nullopt);
    Manager().set_BuildTimestamp(std::string("20240101"));
    EXPECT_EQ(Store().GetString(SaveManager::BUILD_TIMESTAMP_KEY), "20240101");
    EXPECT_EQ(Restart().BuildTimestamp(), "20240101");
    // Setting an empty timestamp deletes the key, so after the restart the answer is nullopt and
    // not an empty string.
    Manager().set_BuildTimestamp(std::string(""));
    EXPECT_FALSE(Manager().HasSave(SaveManager::BUILD_TIMESTAMP_KEY));
    EXPECT_EQ(Restart().BuildTimestamp(), std::nullopt);
}

TEST_F(SaveManagerTest, SetSaveStoresCompactJsonAndSwallowsFailures) {
    // The ordered JSON type keeps the members in the order given, so the stored text can be
    // compared as a whole.
    System::Json::ordered_json value = {{"a", 1}, {"b", "x"}};
    Manager().SetSave("custom", value);
    EXPECT_EQ(Store().GetString("custom"), R"({"a":1,"b":"x"})");
    // The byte FF cannot occur in UTF-8, so this string has no JSON form. SetSave returns normally
    // all the same, and no key is left behind.
    Manager().SetSave("bad", std::string("\xFF"));
    EXPECT_FALSE(Manager().HasSave("bad"));
}

TEST_F(SaveManagerTest, HotInfoIsWrittenGzippedAndReadBack) {
    // The second path holds characters outside ASCII, so the round trip also shows that the text
    // encoding survives compression.
    const std::string list = "3|lua/main.ab|0123456789abcdef0123456789abcdef|1024\n4|ui/热更.ab|ff|2\n";
    Manager().set_HotInfoSaved(list);
    ASSERT_TRUE(Manager().IsHotInfoFileExists());
    EXPECT_EQ(Manager().GetHotInfoSavePath(), ConfFile("hot_info_save"));
    const std::string bytes = ScratchFolder::Read(ConfFile("hot_info_save"));
    ASSERT_GE(bytes.size(), 2u);
    // The two bytes that open each gzip stream: they prove that the file on disk is compressed,
    // while HotInfoSaved gives back plain text.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x1f);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x8b);
    // The temporary file is gone once the write has succeeded.
    EXPECT_FALSE(fs::exists(KilnEngine::FileAtomic::TempPathFor(ConfFile("hot_info_save"))));
    EXPECT_EQ(Restart().HotInfoSaved(), list);
}

TEST_F(SaveManagerTest, PlainTextHotInfoReadsBackUnchanged) {
    const std::string plain = "1|a.ab|md5|3\n";
    m_Folder.Write("conf/hot_info_save", plain);
    EXPECT_EQ(Manager().HotInfoSaved(), plain);
    // A text editor's byte-order mark is no part of the list.
    m_Folder.Write("conf/hot_info_save", "\xEF\xBB\xBF" + plain);
    EXPECT_EQ(Restart().HotInfoSaved(), plain);
    // Damaged gzip (right magic, wrong body) is read as text too, never as a partial list.
    const std::string damaged("\x1f\x8b\x08\x00garbage", 11);
    // The length of 11 is given because the fourth byte is zero and would otherwise end the
    // string: four header bytes and the seven letters of "garbage". In the expected text the one
    // bad byte 8b becomes the three bytes of U+FFFD, which makes 13.
    m_Folder.Write("conf/hot_info_save", damaged);
    // The byte that is not UTF-8 reads as U+FFFD.
    EXPECT_EQ(Restart().HotInfoSaved(), std::string("\x1f\xEF\xBF\xBD\x08\x00garbage", 13));
}

TEST_F(SaveManagerTest, EmptyHotInfoDeletesTheFile) {
    Manager().set_HotInfoSaved("1|a|b|1");
    // The empty list is both cached and carried out on disk: the file goes, the running manager
    // answers with an empty string, and so does the next one.
    Manager().set_HotInfoSaved("");
    EXPECT_FALSE(Manager().IsHotInfoFileExists());
    EXPECT_EQ(Manager().HotInfoSaved(), "");
    EXPECT_EQ(Restart().HotInfoSaved(), "");
}

TEST_F(SaveManagerTest, HotInfoIsReadOncePerRun) {
    EXPECT_EQ(Manager().HotInfoSaved(), "");
    // The first read found no file, and that empty answer is remembered too, so a file that
    // appears later goes unnoticed until the restart.
    m_Folder.Write("conf/hot_info_save", "written behind its back");
    EXPECT_EQ(Manager().HotInfoSaved(), "");
    EXPECT_EQ(Restart().HotInfoSaved(), "written behind its back");
}

TEST_F(SaveManagerTest, FailedHotInfoWriteReachesTheCaller) {
    // A folder in the file's place: nothing can be renamed over it.
    fs::create_directories(ConfFile("hot_info_save/inside"));
    // Unlike SetSave, this setter lets the failure out, so callers must be ready for an
    // IOException.
    EXPECT_THROW(Manager().set_HotInfoSaved("new list"), System::IOException);
    // The folder exists under that name, but a folder does not count as the hot info file. The
    // next check shows that the failed write also removed its temporary file.
    EXPECT_FALSE(Manager().IsHotInfoFileExists());
    EXPECT_FALSE(fs::exists(KilnEngine::FileAtomic::TempPathFor(ConfFile("hot_info_save"))));
}

TEST_F(SaveManagerTest, WithoutAPersistentFolderNothingIsFoundOrWritten) {
    // Default settings leave the persistent path unset. AppConst is reset again after that, as
    // SetUp did for the scratch folder.
    KilnEngine::Application::Configure(KilnEngine::ApplicationSettings{});
    AppConst::ResetForTests();
    EXPECT_EQ(Manager().GetHotInfoSavePath(), "");
    EXPECT_FALSE(Manager().IsHotInfoFileExists());
    EXPECT_EQ(Manager().HotInfoSaved(), "");
    EXPECT_EQ(Manager().VersionSaved(), nullptr);
    // Reading without a folder quietly gives empty or null answers, while writing throws, so the
    // caller learns that the list was not kept.
    EXPECT_THROW(Manager().set_HotInfoSaved("list"), System::IOException);
}

TEST_F(SaveManagerTest, VersionRecordIsReadOnceAndHeld) {
    EXPECT_EQ(Manager().VersionSaved(), nullptr);
    auto version = std::make_shared<RemoteVersion>(std::string("1.2.3"));
    version->hot_ver = "7";
    Manager().set_VersionSaved(version);
    // Compares pointers, not contents: the manager holds the very record it was given, so a change
    // made through either pointer shows in both.
    EXPECT_EQ(Manager().VersionSaved(), version);
    const std::string text = ScratchFolder::Read(ConfFile("version_save"));
    // No space anywhere means that the record is written as compact JSON.
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
    EXPECT_NE(text.find("\"hot_ver\":\"7\""), std::string::npos) << text;

    SaveManager& restarted = Restart();
    const std::shared_ptr<RemoteVersion> read = restarted.VersionSaved();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->app_ver, "1.2.3");
    EXPECT_EQ(read->hot_ver, "7");
    // The file is not read again within the run.
    m_Folder.Write("conf/version_save", R"({"app_ver":"9.9"})");
    // Pointer equality shows that the held record is returned without a new parse. The next line
    // restarts, and only then does the rewritten file count.
    EXPECT_EQ(restarted.VersionSaved(), read);
    EXPECT_EQ(Restart().VersionSaved()->app_ver, "9.9");
}

TEST_F(SaveManagerTest, NullVersionDeletesTheFile) {
    Manager().set_VersionSaved(std::make_shared<RemoteVersion>(std::string("1.0")));
    Manager().set_VersionSaved(nullptr);
    // Null deletes the file as well as the held record, so neither this run nor the next one finds
    // a version.
    EXPECT_FALSE(fs::exists(ConfFile("version_save")));
    EXPECT_EQ(Manager().VersionSaved(), nullptr);
    EXPECT_EQ(Restart().VersionSaved(), nullptr);
}

TEST_F(SaveManagerTest, UnreadableVersionFilesReadAsNull) {
    // Well-formed JSON is not enough: a bare null, an array and an object whose test_mode holds a
    // text all read as null, just like an empty or broken file. The restart for each text makes a
    // fresh manager read it.
    for (const char* text : {"", "null", "{broken", R"({"test_mode":"yes"})", "[1]"}) {
        m_Folder.Write("conf/version_save", text);
        EXPECT_EQ(Restart().VersionSaved(), nullptr) << text;
    }
}

TEST_F(SaveManagerTest, PrimaryConfigsRoundTrip) {
    EXPECT_EQ(Manager().PrimaryConfigsSaved(), std::nullopt);
    RemoteConfigList list;
    for (int32_t region : {1, 2}) {
        auto conf = std::make_shared<RemoteConfig>();
        conf->region_id = region;
        list.push_back(conf);
    }
    Manager().set_PrimaryConfigsSaved(list);
    const std::string text = ScratchFolder::Read(ConfFile("primary_confings_save"));
    // The file is one JSON array, and the second element read back still has region 2, so the
    // order of the list is kept.
    EXPECT_EQ(text.front(), '[');
    const std::optional<RemoteConfigList>& read = Restart().PrimaryConfigsSaved();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[1]->region_id, 2);
    // An absent list deletes the file, as null does for the version record.
    Manager().set_PrimaryConfigsSaved(std::nullopt);
    EXPECT_FALSE(fs::exists(ConfFile("primary_confings_save")));
}

TEST_F(SaveManagerTest, RegionRecordInTheSaveFile) {
    EXPECT_EQ(Manager().RegionSaved(), std::nullopt);
    // Written straight into the store. The first RegionSaved call found no record and cached
    // nothing, so this text is looked at, fails to parse and gives nullopt.
    Store().SetString(SaveManager::REGION_SAVE_KEY, "{damaged");
    EXPECT_EQ(Manager().RegionSaved(), std::nullopt);
    // Not cached while invalid: a repaired key is read at the next call.
    Store().SetString(SaveManager::REGION_SAVE_KEY, R"({"recent_region_id":4,"uid_to_region_id":null})");
    ASSERT_TRUE(Manager().RegionSaved().has_value());
    EXPECT_EQ(Manager().RegionSaved()->recent_region_id, 4);

    RegionSaved region;
    region.recent_region_id = 3;
    // The stored text below shows the map as a JSON object keyed by uid, with the region as a
    // plain number.
    region.uid_to_region_id = std::map<std::string, int32_t>{{"u1", 2}};
    Manager().set_RegionSaved(region);
    EXPECT_EQ(Store().GetString(SaveManager::REGION_SAVE_KEY), R"({"recent_region_id":3,"uid_to_region_id":{"u1":2}})");
    // After the restart this compares values, since the record was parsed anew from the key.
    EXPECT_EQ(Restart().RegionSaved(), region);
    Manager().set_RegionSaved(std::nullopt);
    EXPECT_FALSE(Store().HasKey(SaveManager::REGION_SAVE_KEY));
    EXPECT_EQ(Restart().RegionSaved(), std::nullopt);
}

TEST_F(SaveManagerTest, ConfigurationSeesTheSavedSettings) {
    SetAbroad(true);
    SetSystemLanguage(SystemLanguage::Korean);
    // Made without being handed a manager, yet it works on the same singleton: what is set through
    // one side is seen through the other, in both directions.
    Manager::SaveManagerSavedSettings settings;
    EXPECT_EQ(settings.GetLangCodeSaved(), "ko");
    RegionSaved region;
    region.recent_region_id = 8;
    settings.SetRegionSaved(region);
    EXPECT_EQ(Manager().RegionSaved(), region);
    EXPECT_EQ(settings.GetRegionSaved(), region);
    auto version = std::make_shared<RemoteVersion>(std::string("2.0"));
    Manager().set_VersionSaved(version);
    // The same pointer comes back, so the settings pass on the held record and do not copy it.
    EXPECT_EQ(settings.GetVersionSaved(), version);
}

TEST_F(SaveManagerTest, ClearDeletesFilesAndKeysButKeepsWhatWasRead) {
    Manager().set_HotInfoSaved("1|a|b|1");
    Manager().set_VersionSaved(std::make_shared<RemoteVersion>(std::string("1.0")));
    // Put there by hand and never read by the manager, so Clear must delete the file whether or
    // not its value was loaded. The file next to it shows that the rest of the folder is left
    // alone.
    m_Folder.Write("conf/primary_confings_save", "[]");
    m_Folder.Write("conf/other", "kept");
    const std::string device = Manager().DeviceNoSaved();
    // A key that SaveManager has no accessor for. It disappears too, so Clear empties the whole
    // store and not just the manager's own keys.
    Store().SetInt("lua_key", 5);

    Manager().Clear();
    EXPECT_FALSE(fs::exists(ConfFile("hot_info_save")));
    EXPECT_FALSE(fs::exists(ConfFile("version_save")));
    EXPECT_FALSE(fs::exists(ConfFile("primary_confings_save")));
    EXPECT_TRUE(fs::exists(ConfFile("other")));
    EXPECT_FALSE(Store().HasKey("lua_key"));
    EXPECT_FALSE(Store().HasKey(SaveManager::DEVICE_NO_KEY));
    // Cached values stay for the rest of the run.
    EXPECT_EQ(Manager().DeviceNoSaved(), device);
    EXPECT_EQ(Manager().HotInfoSaved(), "1|a|b|1");
    ASSERT_NE(Manager().VersionSaved(), nullptr);
    // Only a restart drops the cached number. The store has no key by then, so a different one is
    // made.
    EXPECT_NE(Restart().DeviceNoSaved(), device);
}

TEST_F(SaveManagerTest, SystemLanguageTable) {
    const auto& table = Manager().SystemLangToCode();
    EXPECT_EQ(table.size(), 42u);
    EXPECT_EQ(table.count(SystemLanguage::Unknown), 0u);
    EXPECT_EQ(table.at(SystemLanguage::Afrikaans), "af");
    EXPECT_EQ(table.at(SystemLanguage::ChineseSimplified), "zh-cn");
    SetAbroad(true);
    // The table lookup itself reports a missing code as nullopt, even abroad. The fallback to "en"
    // seen in the first-start test is applied on top of it.
    EXPECT_EQ(Manager().GetLanguageCode(SystemLanguage::Unknown), std::nullopt);
    EXPECT_EQ(Manager().GetLanguageCode(SystemLanguage::Norwegian), "no");
}

// Adds nothing to the fixture; the separate suite name lets the threaded test be selected or left
// out by a test filter.
class SaveManagerHotInfoThreaded : public SaveManagerTest {};

TEST_F(SaveManagerHotInfoThreaded, ConcurrentFirstReadsSeeTheWholeList) {
    std::string list;
    for (int i = 0; i < 2000; ++i) list += std::to_string(i) + "|path/" + std::to_string(i) + ".ab|md5|1\n";
    Manager().set_HotInfoSaved(list);
    SaveManager& manager = Restart();
    manager.Saver(); // taken on the main thread, as the client does
    // Sized before the threads start, so each reader assigns to its own element and the vector
    // never reallocates under them. No lock is needed for the results.
    std::vector<std::string> seen(4);
    std::vector<std::thread> readers;
    for (size_t i = 0; i < seen.size(); ++i) readers.emplace_back([&manager, &seen, i] { seen[i] = manager.HotInfoSaved(); });
    // All readers must be joined before the texts are compared: the join makes their writes
    // visible here, and the threads hold references to local variables.
    for (std::thread& reader : readers) reader.join();
    for (const std::string& text : seen) EXPECT_EQ(text, list);
}

} // namespace
