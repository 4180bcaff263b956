// The download state's figures: the mobile-data threshold, the storage
// question's MiB, the prompt and the progress text.

#include "startup/launch/states/UpdateHotFilesState.h"

#include "foundation/config/BootDbc.h"
#include "kiln/engine/Resources.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using KilnEngine::NetworkReachability;
using Launch::UpdateHotFilesState;

// The comparison is strict: exactly 5242880 bytes goes ahead without a question, and one byte more
// asks. Size counts on the carrier network alone, so a local network or no network at all gives
// false, even for 2^40 bytes.
TEST(UpdateHotFilesStateTest, MobileDataAsksAboveTheLimitOnly) {
    constexpr int64_t limit = UpdateHotFilesState::CARRIER_DATA_UPDATE_BYTES_LIMIT;
    EXPECT_EQ(limit, 5242880);
    EXPECT_FALSE(UpdateHotFilesState::NeedsCarrierPrompt(5242880, NetworkReachability::ReachableViaCarrierDataNetwork));
    EXPECT_TRUE(UpdateHotFilesState::NeedsCarrierPrompt(5242881, NetworkReachability::ReachableViaCarrierDataNetwork));
    EXPECT_FALSE(UpdateHotFilesState::NeedsCarrierPrompt(5242881, NetworkReachability::ReachableViaLocalAreaNetwork));
    EXPECT_FALSE(UpdateHotFilesState::NeedsCarrierPrompt(int64_t{1} << 40, NetworkReachability::NotReachable));
}

// A started MiB counts as a whole one, so 1048577 bytes need 2. The last row is 2^52 bytes, or
// 2^32 MiB, which no 32-bit int holds; the result is clamped to INT32_MAX.
TEST(UpdateHotFilesStateTest, StorageIsAskedInWholeMiBRoundedUp) {
    EXPECT_EQ(UpdateHotFilesState::NeededMiB(0), 0);
    EXPECT_EQ(UpdateHotFilesState::NeededMiB(1), 1);
    EXPECT_EQ(UpdateHotFilesState::NeededMiB(1048576), 1);
    EXPECT_EQ(UpdateHotFilesState::NeededMiB(1048577), 2);
    EXPECT_EQ(UpdateHotFilesState::NeededMiB(int64_t{3} << 40), 3 << 20);
    EXPECT_EQ(UpdateHotFilesState::NeededMiB(int64_t{1} << 52), INT32_MAX) << "64-bit sizes never wrap";
}

// A packaged launcher text table with the one key.
void UsePromptText(KilnTests::ScratchFolder& folder, const std::string& text) {
    // The same text stands under all three languages, so the result does not depend on the one in
    // use. It is pasted into the JSON unescaped and must hold no quotes or backslashes.
    folder.Write(std::string(BootDbc::BOOT_LANGUAGE_PATH) + ".json",
                 std::string("{\"") + UpdateHotFilesState::kWifiPromptKey + "\": {\"zh\": \"" + text +
                     "\", \"zh-cn\": \"" + text + "\", \"en\": \"" + text + "\"}}");
    KilnEngine::Resources::SetRoot(folder.Path());
    // Needed after each change of the file: the test below writes a second text and expects to see
    // it.
    BootDbc::ResetForTests();
}

TEST(UpdateHotFilesStateTest, ThePromptFillsTheMiBWithTwoDecimalsTiesToEven) {
    KilnTests::ScratchFolder folder{"hot-prompt"};
    UsePromptText(folder, "{0}MB?");
    EXPECT_EQ(UpdateHotFilesState::CarrierPromptText(5242881), "5.00MB?");
    EXPECT_EQ(UpdateHotFilesState::CarrierPromptText(1048576 * 3 / 2), "1.50MB?");
    // 0.125 MiB lies exactly between 0.12 and 0.13: to even.
    EXPECT_EQ(UpdateHotFilesState::CarrierPromptText(131072), "0.12MB?");
    // A tie as well, but here the even neighbour is the upper one. Together with 0.12 above, this
    // tells ties-to-even from rounding half up (0.13) and from cutting off (0.37).
    EXPECT_EQ(UpdateHotFilesState::CarrierPromptText(393216), "0.38MB?") << "0.375 -> 0.38";
    UsePromptText(folder, "bad {x");
    EXPECT_EQ(UpdateHotFilesState::CarrierPromptText(1), "bad {x") << "a text with stray braces is shown as it is";
    KilnEngine::Resources::ResetForTests();
    BootDbc::ResetForTests();
    EXPECT_EQ(UpdateHotFilesState::CarrierPromptText(1), BootDbc::GetUILang(UpdateHotFilesState::kWifiPromptKey))
        << "the built-in text has no place for the size";
}

TEST(UpdateHotFilesStateTest, ProgressShowsWholePercentSizesAndSpeed) {
    EXPECT_EQ(UpdateHotFilesState::ProgressText(1048576, 2097152, 1536), "50%(1.00MB/2.00MB)1.50KB/s");
    // Only the percentage is truncated: 99.99995 shows as 99, while the size beside it rounds to
    // 2.00MB.
    EXPECT_EQ(UpdateHotFilesState::ProgressText(2097151, 2097152, 0), "99%(2.00MB/2.00MB)0KB/s") << "truncated";
    EXPECT_EQ(UpdateHotFilesState::ProgressText(5000, 4000, 0), "100%(0.00MB/0.00MB)0KB/s") << "never above the total";
    // An empty download has no total to divide by and must show 0%.
    EXPECT_EQ(UpdateHotFilesState::ProgressText(0, 0, 0), "0%(0.00MB/0.00MB)0KB/s");
}

TEST(UpdateHotFilesStateTest, RemainingBytesMeasureThePartialFiles) {
    KilnTests::ScratchFolder folder{"hot-remaining"};
    folder.Write("a.part", "12345");
    auto a = std::make_shared<Networking::DownloadFile>("a", folder.File("a"), folder.File("a.part"), 8);
    auto b = std::make_shared<Networking::DownloadFile>("b", folder.File("b"), folder.File("b.part"), 10);
    const UpdateHotFilesState::FileList files{a, b};
    // The partial file holds 5 of 8 bytes, leaving 3; b has no partial file and counts in full.
    EXPECT_EQ(UpdateHotFilesState::RemainingBytes(files, false), 3 + 10);
    folder.Write("a.part", "1234567");
    EXPECT_EQ(UpdateHotFilesState::RemainingBytes(files, false), 3 + 10) << "measured once";
    // The flag forces a new measurement: 8 - 7 leaves 1.
    EXPECT_EQ(UpdateHotFilesState::RemainingBytes(files, true), 1 + 10);
}

} // namespace
