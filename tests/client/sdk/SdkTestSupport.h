/*
 * Gives each derived test a known start and leaves nothing behind: the constructor runs all resets
 * and then installs the recording catch log, and the destructor runs the same resets again. In
 * between, tests change the device facts through the static helper and read failures from the
 * recorder.
 */
#pragma once
// Fixture of the platform-service tests: a clean engine stepped on a fake
// clock, no manager host or locator, the simulated Android device fresh,
// device facts, the running platform and the voice-chat SDK back to their
// defaults, and the catch log recorded.

#include "client/sdk/CSdk.h"
#include "client/sdk/SdkServiceRegistry.h"
#include "client/sdk/VoiceCallbackRelease.h"
#include "client/sdk/iOSNativeService.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SystemInfo.h"
#include "platform/Handheld.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "platform/voice/VoiceChatSdkSource.h"

#include "support/CatchLogRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ClientSdkTests {

using KilnTests::CatchLogRecorder;

class SdkTest : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.1f;

    // ResetAll ends by resetting the catch log, so the recorder has to be set after it or nothing
    // would be recorded.
    SdkTest() : frames(kFrameSeconds), catchLog(std::make_shared<CatchLogRecorder>()) {
        ResetAll();
        Foundation::Seams::CatchLog::Set(catchLog);
    }
    // Members of a derived fixture, such as a service, are already destroyed when this runs, so
    // they never see the engine reset under them.
    ~SdkTest() override { ResetAll(); }

    static void ResetAll() {
        KilnEngine::Application::ResetForTests();
        KilnEngine::SystemInfo::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        CustomSdk::CSdk::ResetForTests();
        CustomSdk::SdkServiceRegistry::ResetForTests();
        CustomSdk::iOSNativeService::ResetForTests();
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        KilnEngine::AndroidJNI::ResetForTests();
        KilnEngine::Handheld::ResetForTests();
        KilnEngine::Voice::VoiceChatSdkSource::ResetForTests();
        CustomSdk::VoiceCallbackRelease::Reset();
        Foundation::Seams::CatchLog::Reset();
    }

    // Changes a copy of the current settings and hands back the whole set, so the other device
    // facts keep their values.
    static void SetOperatingSystem(const std::string& text) {
        KilnEngine::DeviceSettings settings = KilnEngine::SystemInfo::Settings();
        settings.operatingSystem = text;
        KilnEngine::SystemInfo::Configure(settings);
    }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    // Shared with the catch log seam: the seam writes to it and the test reads the same object.
    std::shared_ptr<CatchLogRecorder> catchLog;
};

} // namespace ClientSdkTests
