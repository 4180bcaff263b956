/*
 * Checks reading of files by relative path from the configured streaming assets folder. The
 * fixture builds a scratch folder, points the application settings at its "streaming" subfolder
 * and captures the log, so a test can tell two kinds of failure apart. A missing file gives an
 * empty result silently, while a path that is refused, or a folder that was never configured, also
 * logs a warning.
 */
#include "kiln/engine/StreamingAssets.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace KilnEngine;
using KilnTests::ScratchFolder;

namespace {
class StreamingAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetForTests();
        m_Root.Write("streaming/config/boot.json", R"({"a":1})");
        m_Root.Write("streaming/bom.txt", "\xEF\xBB\xBFtext");
        // The explicit length is needed because the data starts with a NUL; built from the bare
        // literal, the string would be empty.
        m_Root.Write("streaming/bin.dat", std::string("\x00\x01\xFF", 3));
        // This file sits beside the streaming folder, so "../secret.txt" names something that
        // exists and an empty result can't be put down to a missing file.
        m_Root.Write("secret.txt", "outside");
        ApplicationSettings settings;
        settings.streamingAssetsPath = m_Root.File("streaming");
        Application::Configure(settings);
    }
    void TearDown() override { Application::ResetForTests(); }

    ScratchFolder m_Root{"streaming-assets"};
    LogCapture m_Log;
};
} // namespace

TEST_F(StreamingAssetsTest, ReadsBytesAndTextByRelativePath) {
    auto bytes = StreamingAssets::ReadAllBytes("bin.dat");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{0x00, 0x01, 0xFF}));
    EXPECT_EQ(StreamingAssets::ReadAllText("config/boot.json"), R"({"a":1})");
    EXPECT_EQ(StreamingAssets::ReadAllText("config\\boot.json"), R"({"a":1})");
    EXPECT_EQ(StreamingAssets::ReadAllText("./config//boot.json"), R"({"a":1})");
    EXPECT_EQ(StreamingAssets::ReadAllText("bom.txt"), "text");
    // Three bytes of mark plus four of "text" make 7; only the text read drops the mark.
    EXPECT_EQ(StreamingAssets::ReadAllBytes("bom.txt")->size(), 7u); // bytes keep the mark
    EXPECT_TRUE(StreamingAssets::Exists("config/boot.json"));
    EXPECT_EQ(m_Log.Entries().size(), 0u);
}

TEST_F(StreamingAssetsTest, MissingFilesAndFoldersReadAsNothingWithoutNoise) {
    EXPECT_FALSE(StreamingAssets::ReadAllBytes("nope.bin").has_value());
    EXPECT_FALSE(StreamingAssets::ReadAllText("config").has_value()); // a folder
    EXPECT_FALSE(StreamingAssets::ReadAllText("bin.dat/inner").has_value());
    EXPECT_FALSE(StreamingAssets::Exists("config"));
    EXPECT_FALSE(StreamingAssets::Exists("nope.bin"));
    EXPECT_EQ(m_Log.Entries().size(), 0u);
}

TEST_F(StreamingAssetsTest, PathsThatLeaveTheFolderAreRefusedWithAWarning) {
    // "config/../../secret.txt" goes down one level and up two, so it ends outside although it
    // starts inside. The last three entries name the folder itself or nothing at all.
    const std::string unsafe[] = {
        "../secret.txt",
        "config/../../secret.txt",
        "..\\secret.txt",
        "config\\..\\..\\secret.txt",
        "..",
        "/etc/passwd",
        "\\etc\\passwd",
        "C:\\Windows\\win.ini",
        std::string("bin.dat\0.txt", 12),
        "",
        ".",
        "./",
    };
    for (const auto& path : unsafe) {
        // Clearing per path makes the count below exact: one warning from each of the three calls.
        m_Log.Clear();
        EXPECT_FALSE(StreamingAssets::ReadAllBytes(path).has_value()) << path;
        EXPECT_FALSE(StreamingAssets::ReadAllText(path).has_value()) << path;
        EXPECT_FALSE(StreamingAssets::Exists(path)) << path;
        EXPECT_EQ(m_Log.Count(LogType::Warning, "refused path:"), 3u) << path;
    }
    // The NUL is masked in the log, never cuts or breaks it.
    m_Log.Clear();
    StreamingAssets::ReadAllBytes(std::string("a\0b", 3));
    EXPECT_TRUE(m_Log.Contains("StreamingAssets.ReadAllBytes, refused path:a?b"));
}

TEST_F(StreamingAssetsTest, DotsInsideNamesAreFine) {
    // Only a whole segment equal to ".." climbs, so a plain search for two dots would wrongly
    // refuse these names.
    m_Root.Write("streaming/..hidden/a..b.txt", "ok");
    EXPECT_EQ(StreamingAssets::ReadAllText("..hidden/a..b.txt"), "ok");
}

TEST_F(StreamingAssetsTest, NoFolderConfiguredReadsNothing) {
    // Default settings replace the folder chosen in SetUp; boot.json is still on disk but can't be
    // reached.
    Application::Configure(ApplicationSettings{});
    EXPECT_FALSE(StreamingAssets::ReadAllText("config/boot.json").has_value());
    EXPECT_EQ(m_Log.Count(LogType::Warning, "no streaming assets folder"), 1u);
}
