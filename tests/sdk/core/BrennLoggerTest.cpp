/*
 * Checks when BrennLogger passes lines to the engine log: a debug build writes by itself, a
 * release build only after OpenLog(true), and assertions are dropped in both. Each test sets the
 * build kind first and then reads the output through a LogCapture.
 */
#include "sdk/core/BrennLogger.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SystemInfo.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using KilnEngine::LogCapture;
using KilnEngine::LogType;
using Wendal::Cross::Impl::BrennLogger;

class BrennLoggerTest : public ::testing::Test {
protected:
    // The open flag and the debug-build setting are static, so leaving them set would change which
    // lines the next test sees.
    void TearDown() override {
        BrennLogger::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
    }
};

void LogOneOfEach() {
    BrennLogger::Log("info line");
    BrennLogger::LogWarning("warning line");
    BrennLogger::LogError("error line");
    BrennLogger::LogException(std::make_exception_ptr(std::runtime_error("exception line")));
    BrennLogger::LogAssertion("assertion line");
}

TEST_F(BrennLoggerTest, ReleaseBuildWithLogClosedWritesNothing) {
    KilnEngine::SystemInfo::SetDebugBuild(false);
    LogCapture capture;
    LogOneOfEach();
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(BrennLoggerTest, OpenLogWritesEachLevelButNeverAssertions) {
    KilnEngine::SystemInfo::SetDebugBuild(false);
    BrennLogger::OpenLog(true);
    LogCapture capture;
    LogOneOfEach();
    EXPECT_EQ(capture.Count(LogType::Log, "info line"), 1u);
    EXPECT_EQ(capture.Count(LogType::Warning, "warning line"), 1u);
    EXPECT_EQ(capture.Count(LogType::Error, "error line"), 1u);
    EXPECT_EQ(capture.Count(LogType::Exception, "exception line"), 1u);
    EXPECT_FALSE(capture.Contains("assertion line"));
    // Five calls give four entries, so the dropped assertion isn't written under another level or
    // text either.
    EXPECT_EQ(capture.Entries().size(), 4u);

    BrennLogger::OpenLog(false);
    // The four earlier entries are removed so that the empty check covers just the line logged
    // after closing.
    capture.Clear();
    BrennLogger::Log("after closing");
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(BrennLoggerTest, DebugBuildWritesWithoutOpenLog) {
    KilnEngine::SystemInfo::SetDebugBuild(true);
    LogCapture capture;
    BrennLogger::Log("debug build line");
    BrennLogger::LogAssertion("assertion line");
    EXPECT_EQ(capture.Count(LogType::Log, "debug build line"), 1u);
    EXPECT_FALSE(capture.Contains("assertion line"));
}

} // namespace
