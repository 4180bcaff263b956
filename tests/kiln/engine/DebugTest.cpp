/*
 * Checks that log calls reach handlers with their text and type, and that a handler which logs
 * itself does not recurse without end.
 */
#include "kiln/engine/Debug.h"
#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

TEST(Debug, HandlersReceiveConditionAndType) {
    LogCapture capture;
    Debug::LogWarning("FileSave.SavedDic, Exception:x");
    Debug::LogException(System::ArgumentException("bad"));
    auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].type, LogType::Warning);
    EXPECT_EQ(entries[1].condition, "System.ArgumentException: bad");
    EXPECT_EQ(entries[1].type, LogType::Exception);
}

TEST(Debug, HandlerThatLogsDoesNotRecurseForever) {
    LogCapture capture;
    auto id = Debug::AddLogHandler([](const std::string&, const std::string&, LogType) { Debug::Log("again"); });
    Debug::Log("first");
    Debug::RemoveLogHandler(id);
    EXPECT_GE(capture.Count(LogType::Log, "first"), 1u);
    // An upper bound rather than an exact count: the test demands that the nesting ends, not at
    // which depth.
    EXPECT_LE(capture.Count(LogType::Log, "again"), 3u);
}
