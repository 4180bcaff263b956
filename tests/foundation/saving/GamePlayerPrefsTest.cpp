/*
 * Exercises GamePlayerPrefs as a thin layer over the PlayerPrefs store: values written on one side
 * are read back on the other, so neither side can hide a private copy. The fixture points the
 * application at a scratch folder before each test and resets the singleton, the store and the
 * application afterwards, because all three are process-wide state.
 */
#include "foundation/saving/GamePlayerPrefs.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerPrefs.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using KilnEngine::Application;
using KilnEngine::PlayerPrefs;
using KilnTests::ScratchFolder;
using Saving::GamePlayerPrefs;

namespace {

class GamePlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetForTests();
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = m_Folder.Path();
        Application::Configure(settings);
        PlayerPrefs::ResetForTests();
    }
    void TearDown() override {
        Singleton<GamePlayerPrefs>::ResetForTests();
        PlayerPrefs::ResetForTests();
        Application::ResetForTests();
    }

    // Built before SetUp runs and destroyed after TearDown, so the configured path stays valid for
    // the whole test.
    ScratchFolder m_Folder{"game-player-prefs"};
    KilnEngine::LogCapture m_Log;
};

} // namespace

TEST_F(GamePlayerPrefsTest, ForwardsToThePreferenceStore) {
    Saving::ISave& prefs = *Singleton<GamePlayerPrefs>::Instance();
    prefs.SetInt("i", 4);
    prefs.SetFloat("f", 0.5f);
    prefs.SetString("s", "text");
    EXPECT_EQ(PlayerPrefs::GetInt("i"), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("s"), "text");
    // Written behind the wrapper's back: reading 9 through prefs proves that it asks the store on
    // each call.
    PlayerPrefs::SetInt("direct", 9);
    EXPECT_TRUE(prefs.HasKey("direct"));
    EXPECT_EQ(prefs.GetInt("direct"), 9);

    prefs.DeleteKey("i");
    EXPECT_FALSE(PlayerPrefs::HasKey("i"));
    prefs.Save();
    EXPECT_TRUE(std::filesystem::exists(PlayerPrefs::FilePath()));
    prefs.DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("s"));
}

TEST_F(GamePlayerPrefsTest, DefaultsFollowTheStoreAndTheCaller) {
    GamePlayerPrefs prefs;
    PlayerPrefs::SetInt("number", 3);
    // One-argument getters use the store's defaults.
    EXPECT_EQ(prefs.GetInt("missing"), 0);
    EXPECT_EQ(prefs.GetFloat("missing"), 0.0f);
    EXPECT_EQ(prefs.GetString("missing"), "");
    // Two-argument getters pass the caller's default on, a null one too.
    EXPECT_EQ(prefs.GetInt("missing", 7), 7);
    // The key exists but holds an integer, so a float read yields the caller's 2.5 instead of
    // converting 3.
    EXPECT_EQ(prefs.GetFloat("number", 2.5f), 2.5f);
    EXPECT_EQ(prefs.GetString("missing", "d"), "d");
    EXPECT_EQ(prefs.GetString("missing", std::nullopt), std::nullopt);
    EXPECT_EQ(prefs.GetString("number", std::nullopt), std::nullopt);
    prefs.SetString("empty", "");
    EXPECT_EQ(prefs.GetString("empty", std::nullopt), "");
    // The store has no null text.
    prefs.SetString("null", std::nullopt);
    // Storing null creates the key with empty text, so the default "d" is not used.
    EXPECT_EQ(prefs.GetString("null", "d"), "");
}
