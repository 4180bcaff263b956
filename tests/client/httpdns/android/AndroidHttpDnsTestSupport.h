/*
 * Puts the process-wide state these tests touch into one known Android setup and clears it on both
 * sides of each test. The constructor resets first, then selects the Android platform and installs
 * the recorders, the default account and the held resolver, so that a service a test asks for
 * later meets all of them. Tests reach services through the locator and drive the simulated
 * plug-in by hand, and queued work moves on when they step the frame driver.
 */
#pragma once
// Fixture of the Android HTTP-DNS tests: the HTTP-DNS fixture's recorders
// (telemetry, held system resolver, deliveries) over the program's own
// locator table on Android, a fresh simulated device with its plug-in, and
// the catch log recorded.

#include "client/httpdns/HttpDnsAccount.h"
#include "client/httpdns/HttpDnsTestSupport.h"
#include "client/httpdns/HttpDnsTelemetry.h"
#include "client/sdk/CSdk.h"
#include "client/sdk/SdkServiceRegistry.h"
#include "client/sdk/SdkTestSupport.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/base/net/Dns.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "platform/android/simulated/SimulatedAndroidDevice.h"
#include "platform/android/simulated/SimulatedHttpDnsPlugin.h"
#include "platform/android/simulated/SimulatedLegacyHttpDns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace AndroidHttpDnsTests {

// Account values of the right form that no real account has.
inline constexpr const char* kDefaultAccountId = "100200";
// The default pair is set by the fixture. The second pair differs from it in both values, so a
// test can tell which account is in effect.
inline constexpr const char* kDefaultSecretKey = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kAccountId = "654321";
inline constexpr const char* kSecretKey = "fedcba9876543210fedcba9876543210";

class AndroidHttpDnsTest : public ::testing::Test {
protected:
    // Ten steps make one second of game time.
    static constexpr float kFrameSeconds = 0.1f;

    // The members are built before this body runs, so the recorders exist when they are installed.
    // ResetAll has to come first, since the resets of telemetry, account and catch log after the
    // Set calls would undo them.
    AndroidHttpDnsTest() : frames(kFrameSeconds) {
        ResetAll();
        KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::Android);
        CustomSdk::HttpDnsTelemetry::Set(telemetry);
        CustomSdk::HttpDnsAccount::Set({kDefaultAccountId, kDefaultSecretKey});
        Foundation::Seams::CatchLog::Set(catchLog);
        resolver.Install();
        ManagerBuilder::Get<DelegateManager>();
    }
    // A destructor body runs before the members are destroyed, so the statics are reset while the
    // recorders and the resolver are still alive.
    ~AndroidHttpDnsTest() override { ResetAll(); }

    static void ResetAll() {
        CustomSdk::DefaultHttpDnsService::ResetResolver();
        System::Net::Dns::ResetForTests();
        CustomSdk::HttpDnsTelemetry::Reset();
        CustomSdk::HttpDnsAccount::Reset();
        Foundation::Seams::CatchLog::Reset();
        CustomSdk::SdkServiceRegistry::ResetForTests();
        CustomSdk::CSdk::ResetForTests();
        KilnEngine::Application::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        KilnEngine::AndroidJNI::ResetForTests();
    }

    template <class T>
    std::shared_ptr<T> Service() {
        // The locator is asked afresh on each call and nothing is kept here, so a test that resets
        // the locator gets its service from the new one.
        return CustomSdk::CSdk::Instance()->GetSharedService<T>();
    }
    static std::shared_ptr<KilnEngine::SimulatedHttpDnsPlugin> Plugin() {
        return KilnEngine::SimulatedAndroidDevice::HttpDnsPlugin();
    }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    std::shared_ptr<HttpDnsTests::TelemetryRecorder> telemetry = std::make_shared<HttpDnsTests::TelemetryRecorder>();
    std::shared_ptr<ClientSdkTests::CatchLogRecorder> catchLog = std::make_shared<ClientSdkTests::CatchLogRecorder>();
    HttpDnsTests::HeldResolver resolver;
};

} // namespace AndroidHttpDnsTests
