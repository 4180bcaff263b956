/*
 * Runs the Resources loader against real files in scratch folders. SetUp points the streaming
 * assets path at content/streaming, beside which the loader finds its default root,
 * content/Resources, and Put writes files there. Tests then load by path without extension, swap
 * the root, try paths that leave it and run the unload hooks. Resources and Application keep state
 * between calls, so both are reset before and after a test.
 */
#include "kiln/engine/Resources.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace KilnEngine;
using KilnTests::ScratchFolder;

namespace {
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetForTests();
        Resources::ResetForTests();
        ApplicationSettings settings;
        settings.streamingAssetsPath = m_Root.File("content/streaming");
        Application::Configure(settings);
    }
    void TearDown() override {
        Resources::ResetForTests();
        Application::ResetForTests();
    }

    void Put(const std::string& relative, const std::string& content) {
        m_Root.Write("content/Resources/" + relative, content);
    }

    // Built before SetUp and destroyed after TearDown, so the folder still exists while the engine
    // state is being reset.
    ScratchFolder m_Root{"resources"};
    LogCapture m_Log;
};
} // namespace

TEST_F(ResourcesTest, DefaultFolderIsBesideStreamingAssets) {
    EXPECT_EQ(Resources::Root(), m_Root.File("content/Resources"));
    Put("Config/boot.json", "{}");
    EXPECT_EQ(Resources::LoadText("Config/boot"), "{}");
}

TEST_F(ResourcesTest, ExtensionsAreTriedInOrder) {
    // Rows drop the previous winner, so the next choice has to step in: .txt, .json, .bytes, .lua,
    // then the bare name. A .png alone is not tried and gives no text.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"a.txt", "a.json", "a.bytes", "a.lua", "a"}, "a.txt"},
        {{"a.json", "a.bytes", "a.lua", "a"}, "a.json"},
        {{"a.bytes", "a.lua", "a"}, "a.bytes"},
        {{"a.lua", "a"}, "a.lua"},
        {{"a"}, "a"},
        {{"a.png"}, ""},
    };
    for (const auto& [files, expected] : cases) {
        ScratchFolder folder("resources-order");
        // A file's content is its own name, so the loaded text tells which one won.
        for (const auto& f : files) folder.Write(f, f);
        Resources::SetRoot(folder.Path());
        auto text = Resources::LoadText("a");
        if (expected.empty()) {
            EXPECT_FALSE(text.has_value());
        } else {
            EXPECT_EQ(text, expected);
        }
    }
}

TEST_F(ResourcesTest, LoadBytesAndTextDropsTheByteOrderMark) {
    Put("Data/table.bytes", std::string("\xEF\xBB\xBF\x01\x02", 5));
    // Raw bytes keep all 5; text loses the 3-byte UTF-8 mark and has 2 left.
    EXPECT_EQ(Resources::LoadBytes("Data/table")->size(), 5u);
    EXPECT_EQ(Resources::LoadText("Data/table"), "\x01\x02");
    // A folder with the resource's name is not the resource.
    Put("Data/folder/x.txt", "x");
    EXPECT_FALSE(Resources::LoadBytes("Data/folder").has_value());
}

TEST_F(ResourcesTest, SetRootOverridesAndEmptyGoesBack) {
    ScratchFolder other("resources-other");
    other.Write("x.txt", "other");
    // The trailing slash is trimmed, so Root matches the bare path.
    Resources::SetRoot(other.Path() + "/");
    EXPECT_EQ(Resources::Root(), other.Path());
    EXPECT_EQ(Resources::LoadText("x"), "other");
    Resources::SetRoot("");
    EXPECT_EQ(Resources::Root(), m_Root.File("content/Resources"));
}

TEST_F(ResourcesTest, UnsafePathsAreRefused) {
    // This file exists just above the root, so a refused ../secret can't be mistaken for a missing
    // file.
    m_Root.Write("content/secret.txt", "outside");
    // The explicit length keeps the NUL after x; the plain literal constructor would stop at it.
    const std::string unsafe[] = {"../secret", "..\\secret", "/etc/passwd", "a/../../secret", std::string("x\0", 2)};
    for (const auto& path : unsafe) {
        m_Log.Clear();
        EXPECT_FALSE(Resources::LoadText(path).has_value()) << path;
        EXPECT_EQ(m_Log.Count(LogType::Warning, "Resources.LoadText, refused path:"), 1u) << path;
    }
}

TEST_F(ResourcesTest, UnloadUnusedAssetsRunsHooksUntilRemoved) {
    std::vector<std::string> calls;
    auto first = Resources::AddUnloadHook([&] { calls.push_back("first"); });
    // Throwing from the middle hook shows that the one after it still runs and that the failure is
    // logged once.
    Resources::AddUnloadHook([] { throw std::runtime_error("hook broke"); });
    Resources::AddUnloadHook([&] { calls.push_back("third"); });
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(m_Log.Count(LogType::Error, "Resources.UnloadUnusedAssets, hook failed:"), 1u);

    EXPECT_TRUE(Resources::RemoveUnloadHook(first));
    EXPECT_FALSE(Resources::RemoveUnloadHook(first));
    calls.clear();
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
}
