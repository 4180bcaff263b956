/*
 * Checks that the cache tool reads and writes the engine's PlayerPrefs directly: unset or wrongly
 * typed keys read as empty text or zero, and later writes replace earlier ones.
 */
#include "sdk/core/tools/BrennCacheTool.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/PlayerPrefs.h"

#include <gtest/gtest.h>

namespace {

using BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools::BrennCacheTool;

class BrennCacheToolTest : public ::testing::Test {
protected:
    void SetUp() override { KilnEngine::PlayerPrefs::ResetForTests(); }
    void TearDown() override {
        // Clears the stored values before the reset, so that nothing a test wrote is left for the
        // next.
        KilnEngine::PlayerPrefs::DeleteAll();
        KilnEngine::PlayerPrefs::ResetForTests();
    }
};

TEST_F(BrennCacheToolTest, UnsetKeysGiveEmptyTextAndZero) {
    EXPECT_EQ(BrennCacheTool::GetString("never-set"), "");
    EXPECT_EQ(BrennCacheTool::GetInt("never-set"), 0);
}

TEST_F(BrennCacheToolTest, ValuesReplaceEarlierOnesAndShareThePreferenceStore) {
    BrennCacheTool::SetString("sdk-device-id", "first");
    BrennCacheTool::SetString("sdk-device-id", "第二");
    EXPECT_EQ(BrennCacheTool::GetString("sdk-device-id"), "第二");
    EXPECT_EQ(KilnEngine::PlayerPrefs::GetString("sdk-device-id"), "第二");

    BrennCacheTool::SetInt("big_data_open_times", 3);
    EXPECT_EQ(BrennCacheTool::GetInt("big_data_open_times"), 3);

    // A value of the other kind reads as absent.
    EXPECT_EQ(BrennCacheTool::GetInt("sdk-device-id"), 0);
    EXPECT_EQ(BrennCacheTool::GetString("big_data_open_times"), "");
}

TEST_F(BrennCacheToolTest, TextThatCannotBeStoredIsRefused) {
    // The byte 0xFF cannot occur in UTF-8. The key still reads as empty after the throw, so a
    // refused write leaves no partial value.
    EXPECT_THROW(BrennCacheTool::SetString("key", "\xff"), System::ArgumentException);
    EXPECT_EQ(BrennCacheTool::GetString("key"), "");
}

} // namespace
