#pragma once
// Fixture of the manager tests: a clean engine stepped on a fake clock, the
// manager host and the main-thread queue forgotten before and after, and the
// log captured.

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

namespace FoundationTests {

class ManagerTest : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.1f;

    ManagerTest() : frames(kFrameSeconds) {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
    }
    ~ManagerTest() override {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
    }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
};

} // namespace FoundationTests
