#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KilnEngine;

namespace {
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Application::ResetForTests(); }
    void TearDown() override { Application::ResetForTests(); }

    LogCapture m_Log;
};

std::string Cwd() { return std::filesystem::current_path().generic_string(); }
} // namespace

TEST_F(ApplicationTest, Defaults) {
    EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_FALSE(Application::isEditor());
    EXPECT_TRUE(Application::isMobilePlatform());
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_FALSE(Application::runInBackground());
    EXPECT_TRUE(Application::isFocused());
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Application::persistentDataPath(), "");
    EXPECT_EQ(Application::resourcesPath(), "");
}

TEST_F(ApplicationTest, ConfigureStoresFoldersWithForwardSlashesAndNoTrailingSlash) {
    const std::pair<std::string, std::string> cases[] = {
        {"/data/app/files/", "/data/app/files"},
        {"/data//app/./files", "/data/app/files"},
        {"\\data\\app\\cache\\", "/data/app/cache"},
        {"/data/app/x/../files", "/data/app/files"},
        {"/", "/"},
        {"run/data", Cwd() + "/run/data"},
        {"", ""},
    };
    for (const auto& [given, expected] : cases) {
        ApplicationSettings s;
        s.persistentDataPath = given;
        s.temporaryCachePath = given;
        Application::Configure(s);
        EXPECT_EQ(Application::persistentDataPath(), expected) << given;
        EXPECT_EQ(Application::temporaryCachePath(), expected) << given;
    }
}

TEST_F(ApplicationTest, ConfigureSetsFactsAndResourcesFolderDefaultsBesideStreamingAssets) {
    ApplicationSettings s;
    s.platform = RuntimePlatform::WindowsEditor;
    s.isEditor = true;
    s.version = "2.3.4";
    s.productName = "Heroes";
    s.identifier = "com.example.heroes";
    s.streamingAssetsPath = "/game/content/streaming/";
    s.dataPath = "/game/data";
    s.targetFrameRate = 30;
    Application::Configure(s);
    EXPECT_EQ(Application::platform(), RuntimePlatform::WindowsEditor);
    EXPECT_FALSE(Application::isMobilePlatform());
    EXPECT_TRUE(Application::isEditor());
    EXPECT_EQ(Application::version(), "2.3.4");
    EXPECT_EQ(Application::productName(), "Heroes");
    EXPECT_EQ(Application::identifier(), "com.example.heroes");
    EXPECT_EQ(Application::streamingAssetsPath(), "/game/content/streaming");
    EXPECT_EQ(Application::dataPath(), "/game/data");
    EXPECT_EQ(Application::resourcesPath(), "/game/content/Resources");
    EXPECT_EQ(Application::targetFrameRate(), 30);

    s.resourcesPath = "/packs/res/";
    Application::Configure(s);
    EXPECT_EQ(Application::resourcesPath(), "/packs/res");
}

TEST_F(ApplicationTest, MobileFlagFollowsPlatformUnlessTheHostSaysOtherwise) {
    Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    EXPECT_TRUE(Application::isMobilePlatform());
    Application::SetPlatform(RuntimePlatform::WebGLPlayer);
    EXPECT_FALSE(Application::isMobilePlatform());
    ApplicationSettings s;
    s.platform = RuntimePlatform::WebGLPlayer;
    s.isMobilePlatform = true; // mini-game on a phone browser
    Application::Configure(s);
    EXPECT_TRUE(Application::isMobilePlatform());
}

TEST_F(ApplicationTest, SettersAndResetRestoreDefaults) {
    Application::SetVersion("9.9");
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    Application::SetTargetFrameRate(60);
    Application::SetRunInBackground(true);
    Application::Quit(3);
    EXPECT_EQ(Application::version(), "9.9");
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
    Application::ResetForTests();
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Application::targetFrameRate(), -1);
    EXPECT_FALSE(Application::runInBackground());
    EXPECT_FALSE(Application::QuitRequested());
}

TEST_F(ApplicationTest, OpenUrlPassesOnlyWebUrls) {
    std::vector<std::string> passed;
    Application::SetOpenUrlHandler([&](const std::string& url) { passed.push_back(url); });
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/page?x=1", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/", true},
        {"hTtP://example.com:8080/a", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.com", false},
        {"intent://scan/#Intent;scheme=zxing;end", false},
        {"market://details?id=com.example", false},
        {"www.example.com", false},
        {"http:example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"", false},
        {"https://example.com/\nInjected: header", false},
        {std::string("https://example.com/\0evil", 25), false},
        {" https://example.com", false},
    };
    for (const auto& [url, web] : cases) {
        passed.clear();
        EXPECT_EQ(Application::OpenURL(url), web) << url;
        EXPECT_EQ(passed.size(), web ? 1u : 0u) << url;
        if (web) {
            EXPECT_EQ(passed[0], url);
        }
    }
    auto opened = Application::OpenedUrls();
    ASSERT_EQ(opened.size(), std::size(cases));
    EXPECT_EQ(opened[4], "javascript:alert(1)");
}

TEST_F(ApplicationTest, RefusalLogShowsSchemeAndHostOnly) {
    Application::OpenURL("ftp://user:secret@files.example.com/get?token=abc123");
    Application::OpenURL("javascript:steal(document.cookie)");
    Application::OpenURL("no scheme ?token=xyz");
    Application::OpenURL("https://evil\r\nFake log line/x");
    auto entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].condition, "Application.OpenURL, refused url:ftp://files.example.com");
    EXPECT_EQ(entries[1].condition, "Application.OpenURL, refused url:javascript:");
    EXPECT_EQ(entries[2].condition, "Application.OpenURL, refused url:<no scheme>");
    EXPECT_EQ(entries[3].condition, "Application.OpenURL, refused url:https://evil??Fake log line");
    for (const auto& e : entries) {
        EXPECT_EQ(e.type, LogType::Warning);
        EXPECT_EQ(e.condition.find("secret"), std::string::npos);
        EXPECT_EQ(e.condition.find("token"), std::string::npos);
    }
}

TEST_F(ApplicationTest, OpenUrlWithoutOrWithFailingHandlerIsRecordedAndLogged) {
    EXPECT_FALSE(Application::OpenURL("https://example.com/a"));
    Application::SetOpenUrlHandler([](const std::string&) { throw std::runtime_error("no browser"); });
    EXPECT_FALSE(Application::OpenURL("https://example.com/b?token=t"));
    EXPECT_EQ(Application::OpenedUrls().size(), 2u);
    EXPECT_EQ(m_Log.Count(LogType::Error, "no browser"), 1u);
    EXPECT_FALSE(m_Log.Contains("token=t"));
}

TEST_F(ApplicationTest, QuitOnlySetsTheRequestAndKeepsTheFirstExitCode) {
    int quitting = 0;
    System::Action<> onQuit([&] { ++quitting; });
    Application::Quitting().Add(onQuit);
    Application::Quit(2);
    Application::Quit(5);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::QuitExitCode(), 2);
    EXPECT_EQ(quitting, 0);
    Application::RaiseQuitting();
    EXPECT_EQ(quitting, 1);
}

TEST_F(ApplicationTest, EventsReachSubscribersAndAFailingOneDoesNotStopOthers) {
    std::vector<std::string> seen;
    Application::FocusChanged() += System::Action<bool>([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
    Application::PauseChanged() += System::Action<bool>([](bool) { throw std::runtime_error("broken handler"); });
    Application::PauseChanged() += System::Action<bool>([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    Application::LowMemory() += System::Action<>([&] { seen.push_back("low"); });

    Application::RaiseFocus(false);
    EXPECT_FALSE(Application::isFocused());
    Application::RaisePause(true);
    Application::RaisePause(false);
    Application::RaiseLowMemory();
    Application::RaiseFocus(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "low", "focus"}));
    EXPECT_EQ(m_Log.Count(LogType::Error, "Application.RaisePause, handler failed"), 2u);
}

TEST_F(ApplicationTest, ResetDropsSubscribers) {
    int calls = 0;
    Application::PauseChanged() += System::Action<bool>([&](bool) { ++calls; });
    Application::ResetForTests();
    EXPECT_TRUE(Application::PauseChanged().IsEmpty());
    Application::RaisePause(true);
    EXPECT_EQ(calls, 0);
}
