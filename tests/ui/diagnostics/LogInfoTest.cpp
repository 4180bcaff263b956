/*
 * Tests how log text is cut to a length and how the capture list numbers, trims and orders its
 * entries. Lengths count UTF-16 units although the strings hold UTF-8, and sequence numbers run
 * through the whole int range and wrap.
 */
#include "ui/diagnostics/LogCaptureList.h"
#include "ui/diagnostics/LogInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using KilnEngine::LogCaptureList;
using KilnEngine::LogInfo;

const std::string kFace = "\xF0\x9F\x98\x80"; // U+1F600, two UTF-16 units

struct CutCase {
    const char* name;
    std::string text;
    size_t units;
    std::string expected;
};

// Text that just reaches the limit is already cut, so 400 units at a limit of 400 get the
// ellipsis. With 399 letters and the face, the total is 401 units and the cut would fall inside
// the pair, so only the letters stay.
TEST(LogInfoCut, CutsAtTheUnitLimitWithoutSplittingAPair) {
    const std::string a399(399, 'a');
    const CutCase cases[] = {
        {"399 units stay whole", a399, 400, a399},
        {"400 units get the ellipsis", a399 + "b", 400, a399 + "b..."},
        // Units 399 and 400 are one character: it does not fit before the cut.
        {"a pair across unit 400 is dropped whole", a399 + kFace, 400, a399 + "..."},
        {"a pair ending at unit 400 stays", std::string(398, 'a') + kFace + "z", 400, std::string(398, 'a') + kFace + "..."},
        {"CJK counts one unit a character", "中文字", 2, "中文..."},
        {"the detail cap", std::string(15999, 'd') + kFace, 16000, std::string(15999, 'd') + "..."},
        {"short detail stays", "abc", 16000, "abc"},
    };
    for (const CutCase& c : cases) EXPECT_EQ(LogInfo::Cut(c.text, c.units), c.expected) << c.name;
}

TEST(LogInfoCut, TheShortFormAndTheDetailUseTheirOwnLimits) {
    const LogInfo info(std::string(400, 'm'), std::string(20000, 's'), KilnEngine::LogType::Log);
    EXPECT_EQ(info.logContent(), std::string(400, 'm'));
    EXPECT_EQ(info.simpleLog(), std::string(400, 'm') + "...");
    // Message and trace are cut as one text: 16000 units, all one byte here, plus three dots give
    // 16003 bytes.
    const std::string detail = info.DetailText();
    EXPECT_EQ(detail.size(), 16003u);
    EXPECT_TRUE(detail.ends_with("s..."));
}

TEST(LogCaptureListTest, TheCaptureThatReachesTheThresholdCutsTheOldestThousand) {
    LogCaptureList list;
    for (int i = 0; i < 10999; ++i) {
        list.Append(LogInfo(std::to_string(i), "", KilnEngine::LogType::Log));
    }
    EXPECT_EQ(list.Count(), 10999u);
    EXPECT_EQ(list.TrimCount(), 0u);
    // This is entry 11000: the list drops 1000 and keeps 10000. The returned entry stays readable
    // after the cut.
    const LogCaptureList::Entry last = list.Append(LogInfo("10999", "", KilnEngine::LogType::Log));
    EXPECT_EQ(list.Count(), 10000u);
    EXPECT_EQ(list.TrimCount(), 1u);
    LogInfo first;
    ASSERT_TRUE(list.TryGet(0, first));
    EXPECT_EQ(first.logContent(), "1000");
    // Entry "0" got INT_MIN + 1, so entry "1000" has INT_MIN + 1001; the cut doesn't renumber.
    EXPECT_EQ(first.sequence, INT_MIN + 1001);
    EXPECT_EQ(last->sequence, INT_MIN + 11000);
    int32_t previous = INT_MIN;
    list.ForEach([&](const LogInfo& info) {
        EXPECT_GT(info.sequence, previous);
        previous = info.sequence;
    });
    LogInfo past;
    EXPECT_FALSE(list.TryGet(10000, past));
}

TEST(LogCaptureListTest, SequenceNumbersWrapPastTheLargest) {
    LogCaptureList list;
    // Sets the last number used, so the next entry gets INT_MAX and the one after wraps.
    list.ResetForTests(INT_MAX - 1);
    EXPECT_EQ(list.Append(LogInfo())->sequence, INT_MAX);
    EXPECT_EQ(list.Append(LogInfo())->sequence, INT_MIN);
    // A plain comparison would put INT_MIN first; the order has to hold across the wrap.
    EXPECT_TRUE(LogCaptureList::IsAfter(INT_MIN, INT_MAX));
    EXPECT_FALSE(LogCaptureList::IsAfter(INT_MAX, INT_MIN));
}

} // namespace
