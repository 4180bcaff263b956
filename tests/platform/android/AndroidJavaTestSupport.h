#pragma once
// Fixture of the Java interop tests: a fresh simulated device and an empty
// reference table before and after each test.

#include "platform/android/AndroidJNI.h"
#include "platform/android/AndroidJavaRegistry.h"

#include <gtest/gtest.h>

namespace PlatformTests {

class AndroidJavaTest : public ::testing::Test {
protected:
    AndroidJavaTest() {
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        KilnEngine::AndroidJNI::ResetForTests();
    }
    ~AndroidJavaTest() override {
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        KilnEngine::AndroidJNI::ResetForTests();
    }
};

} // namespace PlatformTests
