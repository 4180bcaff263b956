// Credentials sealed in the preferences across restarts: the clear value
// never reaches "playerprefs.json", old plain values are taken over, and a
// value or key file that cannot be used reads as absent with one warning.

#include "sdk/inprocess/tools/SealedPreferences.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerPrefs.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using Quillon::BrennSDK::Native::Server::Svimpl::Tools::SealedPreferences;
using KilnEngine::PlayerPrefs;

// Writes a token through SealedPreferences and looks at it from three sides: the value read back,
// the raw preferences file and the warnings logged. Restart imitates a new process by saving,
// forgetting the state in memory and loading the files again, so what is read afterwards comes
// from disk. Stored values depend on a separate key file, and the tests damage or remove either
// one. In those cases the value reads as an empty string and the run goes on.
constexpr const char* kTokenKey = "traefikTokenKey";
constexpr const char* kToken = "bearer-secret-0042";

class SealedPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = folder.File("data");
        std::filesystem::create_directories(settings.persistentDataPath);
        KilnEngine::Application::Configure(settings);
        PlayerPrefs::ResetForTests();
        SealedPreferences::ResetForTests();
        m_Handler = KilnEngine::Debug::AddLogHandler([this](const std::string& text, const std::string&, KilnEngine::LogType type) {
            if (type == KilnEngine::LogType::Warning) warnings.push_back(text);
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be gone before the fixture is destroyed.
        KilnEngine::Debug::RemoveLogHandler(m_Handler);
        SealedPreferences::ResetForTests();
        PlayerPrefs::ResetForTests();
        KilnEngine::Application::ResetForTests();
    }

    // What a new run sees: the files as the last one left them.
    void Restart() {
        // Saving comes first, as the reload would otherwise lose unsaved values. Resetting
        // SealedPreferences drops the loaded key, so the next access has to go to the key file.
        PlayerPrefs::Save();
        SealedPreferences::ResetForTests();
        PlayerPrefs::ReloadForTests();
    }
    std::string PrefsFile() const {
        std::ifstream in(PlayerPrefs::FilePath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    KilnTests::ScratchFolder folder{"sealed-preferences"};
    std::vector<std::string> warnings;

private:
    int64_t m_Handler = 0;
};

TEST_F(SealedPreferencesTest, AValueSurvivesARestartSealedWithAnOwnerOnlyKeyFile) {
    SealedPreferences::SetString(kTokenKey, kToken);
    EXPECT_TRUE(SealedPreferences::IsPersistent());
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), kToken);
    Restart();
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), kToken);

    const std::string prefs = PrefsFile();
    EXPECT_NE(prefs.find(SealedPreferences::kSealedPrefix), std::string::npos);
    EXPECT_EQ(prefs.find(kToken), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(SealedPreferences::KeyFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    SealedPreferences::DeleteKey(kTokenKey);
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), "");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SealedPreferencesTest, APlainValueOfAnEarlierVersionIsReadAndSealed) {
    // Written past SealedPreferences, so the stored text lacks the sealed prefix; that is what
    // marks it as a plain value.
    PlayerPrefs::SetString(kTokenKey, kToken);
    PlayerPrefs::Save();
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), kToken);
    EXPECT_EQ(PrefsFile().find(kToken), std::string::npos) << "sealed and saved at once";
    Restart();
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), kToken);
}

TEST_F(SealedPreferencesTest, ValuesThatDoNotOpenReadAsAbsentWithOneWarning) {
    SealedPreferences::SetString(kTokenKey, kToken);
    const std::string sealed = PlayerPrefs::GetString(kTokenKey);

    struct Case {
        const char* what;
        std::string stored;
    };
    std::string flipped = sealed;
    // Base64 ends in at most two padding signs, so the third character from the end carries data.
    // Swapping between 'A' and 'B' makes sure that it really changes.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    const std::vector<Case> cases = {
        {"sealed under another key", sealed},
        {"a changed byte", flipped},
        {"not Base64", std::string(SealedPreferences::kSealedPrefix) + "%%%"},
        {"too short", std::string(SealedPreferences::kSealedPrefix) + "AAAA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        // Here key is the name of the preference. The unchanged sealed text was made for kTokenKey
        // and must not open under another name, although the key file is the same. A name of its
        // own also keeps the warning count of one case apart from the next.
        const std::string key = std::string("cached-") + c.what;
        PlayerPrefs::SetString(key, c.stored);
        EXPECT_EQ(SealedPreferences::GetString(key), "");
        // The second read must not warn again; the count below covers both.
        EXPECT_EQ(SealedPreferences::GetString(key), "");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].find(kToken), std::string::npos);
    }
}

TEST_F(SealedPreferencesTest, ALostKeyFileLosesTheValuesNotTheRun) {
    SealedPreferences::SetString(kTokenKey, kToken);
    // Has to come before the removal: with the key still in memory, the missing file would not be
    // noticed.
    Restart();
    std::filesystem::remove(SealedPreferences::KeyFilePath());
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), "");
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(SealedPreferences::KeyFilePath())) << "a new key for new values";
    SealedPreferences::SetString(kTokenKey, "next-token");
    Restart();
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), "next-token");
}

TEST_F(SealedPreferencesTest, WithoutAUsableKeyFileValuesStayInMemory) {
    PlayerPrefs::SetString(kTokenKey, std::string(SealedPreferences::kSealedPrefix) + "AAAA");
    // Five bytes where a key file has 32. Unlike a missing file, which is replaced by a new key, a
    // damaged one is kept and switches sealing to memory.
    folder.Write("data/" + std::string(SealedPreferences::kKeyFileName), "short");
    EXPECT_FALSE(SealedPreferences::IsPersistent());
    EXPECT_EQ(warnings.size(), 1u);
    SealedPreferences::SetString(kTokenKey, kToken);
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), kToken);
    // Even an explicit save must not put the token on disk. After the restart it is therefore
    // gone, and the unreadable value stored at the start gives an empty string.
    PlayerPrefs::Save();
    EXPECT_EQ(PrefsFile().find(kToken), std::string::npos);
    Restart();
    EXPECT_EQ(SealedPreferences::GetString(kTokenKey), "");
    std::ifstream key(SealedPreferences::KeyFilePath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(key), std::istreambuf_iterator<char>()), "short")
        << "a damaged key file is left for whoever looks";
}

} // namespace
