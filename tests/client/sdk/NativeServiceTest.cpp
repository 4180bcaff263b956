/*
 * Runs the Android, default and iOS vibration services and compares what reaches the device, the
 * handheld counter and the catch log. An Android test sets the operating system text, calls the
 * service, then reads the call logs of the simulated vibrator and effect class, so the exact Java
 * calls count and not just the outcome. A service keeps its API level, its Java handles and its
 * vibrator answer. Tests that need another device or a new failure therefore build a new service
 * after arranging it.
 */
#include "SdkTestSupport.h"

#include "client/sdk/AndroidNativeService.h"
#include "client/sdk/DefaultNativeService.h"
#include "client/sdk/iOSNativeService.h"
#include "kiln/base/Exceptions.h"
#include "platform/android/AndroidJavaException.h"
#include "platform/android/AndroidNames.h"
#include "platform/android/simulated/SimulatedAndroidDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace CustomSdk;
using KilnEngine::SimulatedAndroidDevice;

namespace {

class AndroidNativeServiceTest : public ClientSdkTests::SdkTest {
protected:
    // Asks for the vibrator on each use, so after an Install the log read is that of the new
    // device.
    static std::vector<std::string> VibratorCalls() { return SimulatedAndroidDevice::Vibrator()->CallLog(); }
    // The effect class can be null, and the empty list then equals the expectation of a row that
    // wants no effect calls.
    static std::vector<std::string> EffectCalls() {
        auto effects = SimulatedAndroidDevice::VibrationEffect();
        return effects ? effects->CallLog() : std::vector<std::string>{};
    }

    // Built after the base fixture has reset the engine, so it starts with no level, handle or
    // answer.
    AndroidNativeService service;
};

// Java calls as the simulated device logs them: long values carry an L, the repeat index does not.
// An effect is logged by its class name alone, so its timings can only be checked through
// EffectCalls.
const char* const kPattern = "vibrate(long[]{0L,100L,50L,100L}, -1)";
const char* const kEffect = "vibrate(android.os.VibrationEffect)";

// The level parsed from the text picks the road, not the level of the device: 25 calls the
// vibrator directly, 26 and above build a VibrationEffect first. The two Linux rows show it, since
// a device of level 33 still gets the old calls when its text has no level.
TEST_F(AndroidNativeServiceTest, VibrationsTakeTheJavaRoadOfTheApiLevel) {
    struct Row {
        const char* operatingSystem;
        int deviceApiLevel;
        bool pattern;
        std::vector<std::string> effectCalls;
        std::vector<std::string> vibratorCalls;
    };
    const std::vector<Row> rows = {
        {"Android OS 7.1.2 / API-25 (NJH47F)", 25, false, {}, {"vibrate(30L)"}},
        {"Android OS 7.1.2 / API-25 (NJH47F)", 25, true, {}, {kPattern}},
        {"Android OS 8.0.0 / API-26 (OPR6)", 26, false, {"createOneShot(30L, -1)"}, {kEffect}},
        {"Android OS 8.0.0 / API-26 (OPR6)", 26, true, {"createWaveform(long[]{0L,100L,50L,100L}, -1)"}, {kEffect}},
        {"Android OS 13 / API-33", 33, true, {"createWaveform(long[]{0L,100L,50L,100L}, -1)"}, {kEffect}},
        // No level in the text: the calls of the old API, which every device has.
        {"Linux 6.1 arm64", 33, false, {}, {"vibrate(30L)"}},
        {"Linux 6.1 arm64", 33, true, {}, {kPattern}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.operatingSystem) + (row.pattern ? " pattern" : " one shot"));
        SimulatedAndroidDevice::Install({.apiLevel = row.deviceApiLevel});
        SetOperatingSystem(row.operatingSystem);
        // A known level is kept, so one service shared by the rows would carry level 25 into the
        // rows for 26 and 33.
        AndroidNativeService fresh;
        if (row.pattern) {
            fresh.Vibrate(0, 100, 50, 100, -1);
        } else {
            fresh.Vibrate(int64_t{30});
        }
        EXPECT_EQ(EffectCalls(), row.effectCalls);
        EXPECT_EQ(VibratorCalls(), row.vibratorCalls);
        // The service logs a Java failure and doesn't throw it, so an empty log is what shows that
        // no call failed.
        EXPECT_TRUE(catchLog->Messages().empty());
    }
}

TEST_F(AndroidNativeServiceTest, TheApiLevelIsTheTwoCharactersAfterTheMarker) {
    struct Row {
        const char* text;
        int32_t level;
    };
    // The marker is case-sensitive and needs two digits after it. "API-3" has one character left
    // and gives 0, "API-350" stops after two and gives 35. In "API--1" the two characters are
    // "-1", which a plain integer parse would accept, yet the level must be 0.
    const std::vector<Row> rows = {
        {"Android OS 13 / API-33", 33},
        {"Android OS 9 / API-28 (PQ3A.190801.002)", 28},
        {"API-3", 0},
        {"API-x3", 0},
        {"API--1", 0},
        {"api-33", 0},
        {"", 0},
        {"Android OS 15 / API-350", 35},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(AndroidNativeService::ParseApiLevel(row.text), row.level);
    }
}

// Level 0 stands for unknown and is not kept. The first call finds no marker and takes the old
// road, the second reads 33 and takes the effect road, and from then on a changed text has no
// influence.
TEST_F(AndroidNativeServiceTest, AnUnknownLevelIsReadAgainOnTheNextUse) {
    SetOperatingSystem("Android OS");
    service.Vibrate(int64_t{30});
    EXPECT_EQ(service.AndroidVersion(), 0);
    SetOperatingSystem("Android OS 13 / API-33");
    service.Vibrate(int64_t{40});
    EXPECT_EQ(service.AndroidVersion(), 33);
    EXPECT_EQ(VibratorCalls(), (std::vector<std::string>{"vibrate(30L)", kEffect}));
    SetOperatingSystem("Android OS 7 / API-24");
    EXPECT_EQ(service.AndroidVersion(), 33) << "a known level is kept";
}

// Three calls share one getSystemService on the activity, while each vibration creates an effect
// of its own.
TEST_F(AndroidNativeServiceTest, JavaHandlesAreFetchedOnceAndKept) {
    service.Vibrate(int64_t{30});
    service.Vibrate(0, 100, 50, 100, 1);
    service.CancelVibrate();
    EXPECT_EQ(SimulatedAndroidDevice::Activity()->CallLog(), (std::vector<std::string>{"getSystemService(\"vibrator\")"}));
    EXPECT_EQ(VibratorCalls(), (std::vector<std::string>{kEffect, kEffect, "cancel()"}));
    EXPECT_EQ(EffectCalls(), (std::vector<std::string>{"createOneShot(30L, -1)",
                                                       "createWaveform(long[]{0L,100L,50L,100L}, 1)"}));
    // Read while the service is still alive: the handles it keeps must leave no JNI global
    // reference counted.
    EXPECT_EQ(KilnEngine::AndroidJNI::GlobalReferenceCount(), 0u);
}

// A failing call must not throw; it leaves one log entry made of the method, its arguments and the
// exception text. The pattern entry lists the four timings but not the repeat index, so the rows
// with -1 and 4 share the same start.
TEST_F(AndroidNativeServiceTest, JavaFailuresGoToTheCatchLogWithTheirText) {
    const std::string denied = "java.lang.SecurityException: Requires VIBRATE permission";
    const std::string failure = "KilnEngine.AndroidJavaException: " + denied;
    // A row runs in the order arrange, new service, act; expected is the only entry the catch log
    // may then hold.
    struct Row {
        const char* what;
        std::function<void()> arrange;
        std::function<void(AndroidNativeService&)> act;
        std::string expected;
    };
    // Two rows need no arranged failure because the device refuses the values: repeat index 4 lies
    // outside four timings, whose indices run from 0 to 3, and -5 is not a positive length.
    const std::vector<Row> rows = {
        {"cancel", [&] { SimulatedAndroidDevice::Vibrator()->FailOn("cancel", denied); },
         [](AndroidNativeService& s) { s.CancelVibrate(); }, "AndroidNativeService.CancelVibrate, Exception:" + failure},
        {"one shot", [&] { SimulatedAndroidDevice::Vibrator()->FailOn("vibrate", denied); },
         [](AndroidNativeService& s) { s.Vibrate(int64_t{30}); },
         "AndroidNativeService.Vibrate millis:30, Exception:" + failure},
        {"pattern", [&] { SimulatedAndroidDevice::Vibrator()->FailOn("vibrate", denied); },
         [](AndroidNativeService& s) { s.Vibrate(0, 100, 50, 100, -1); },
         "AndroidNativeService.Vibrate, pattern:0,100,50,100, Exception:" + failure},
        {"pattern the device refuses", [] {},
         [](AndroidNativeService& s) { s.Vibrate(0, 100, 50, 100, 4); },
         "AndroidNativeService.Vibrate, pattern:0,100,50,100, Exception:KilnEngine.AndroidJavaException: "
         "java.lang.IllegalArgumentException: repeat index must be within the bounds of the timings array"},
        {"default vibration",
         [&] {
             // Vibrate without arguments goes through Handheld and not through the Java vibrator,
             // so the failure has to be planted there.
             KilnEngine::Handheld::SetFailure(std::make_exception_ptr(KilnEngine::AndroidJavaException(denied)));
         },
         [](AndroidNativeService& s) { s.Vibrate(); }, "AndroidNativeService.Vibrate, Exception:" + failure},
        {"no player class", [] { KilnEngine::AndroidJavaRegistry::Unregister(KilnEngine::AndroidNames::PlayerClass); },
         [](AndroidNativeService& s) { s.CancelVibrate(); },
         "AndroidNativeService.CancelVibrate, Exception:KilnEngine.AndroidJavaException: "
         "java.lang.ClassNotFoundException: com.kiln.player.KilnPlayer"},
        {"one shot the device refuses", [] {}, [](AndroidNativeService& s) { s.Vibrate(int64_t{-5}); },
         "AndroidNativeService.Vibrate millis:-5, Exception:KilnEngine.AndroidJavaException: "
         "java.lang.IllegalArgumentException: timing must be positive, got -5"},
        {"no vibrator service",
         [] {
             SimulatedAndroidDevice::Activity()->FailOn("getSystemService",
                                                        "java.lang.IllegalStateException: System services not available");
         },
         [](AndroidNativeService& s) { s.Vibrate(int64_t{30}); },
         "AndroidNativeService.Vibrate millis:30, Exception:KilnEngine.AndroidJavaException: "
         "java.lang.IllegalStateException: System services not available"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The resets come before arrange, or they would wipe the failure it plants. They also undo
        // the row before: the player class unregistered in one row has to be back for the next.
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        KilnEngine::Handheld::ResetForTests();
        catchLog->Clear();
        row.arrange();
        AndroidNativeService fresh;
        EXPECT_NO_THROW(row.act(fresh));
        EXPECT_EQ(catchLog->Messages(), std::vector<std::string>{row.expected});
    }
}

// The question goes through the application context, where vibrating uses the activity, so its
// getSystemService call shows up in a different log.
TEST_F(AndroidNativeServiceTest, HasVibratorAsksOnceAndAFailureMeansNoForTheRun) {
    EXPECT_TRUE(service.HasVibrator());
    EXPECT_TRUE(service.HasVibrator());
    EXPECT_EQ(SimulatedAndroidDevice::Vibrator()->CallLog("hasVibrator").size(), 1u);
    EXPECT_EQ(SimulatedAndroidDevice::ApplicationContext()->CallLog(),
              (std::vector<std::string>{"getSystemService(\"vibrator\")"}));

    // Takes a new service as well as a new device, because the fixture's service already keeps its
    // answer of true.
    SimulatedAndroidDevice::Install({.hasVibrator = false});
    EXPECT_FALSE(AndroidNativeService().HasVibrator());

    SimulatedAndroidDevice::Install();
    // The last argument limits the failure to one call, so a second false can only come from the
    // kept answer.
    SimulatedAndroidDevice::Vibrator()->FailOn("hasVibrator", "android.os.DeadObjectException", 1);
    AndroidNativeService failing;
    EXPECT_FALSE(failing.HasVibrator());
    EXPECT_EQ(catchLog->Messages(),
              std::vector<std::string>{
                  "AndroidNativeService.HasVibrator, Exception:KilnEngine.AndroidJavaException: android.os.DeadObjectException"});
    EXPECT_FALSE(failing.HasVibrator()) << "the device would answer now, but the answer is kept";
    // The failed call is logged too, so a single entry means the second question never reached the
    // device.
    EXPECT_EQ(SimulatedAndroidDevice::Vibrator()->CallLog("hasVibrator").size(), 1u);
    EXPECT_EQ(catchLog->Messages().size(), 1u);
}

using OtherNativeServiceTest = ClientSdkTests::SdkTest;

// All three ways to vibrate do nothing, without a log or an exception, but cancelling throws. Code
// that cancels through this service has to expect that.
TEST_F(OtherNativeServiceTest, TheDefaultServiceVibratesNeverAndCannotCancel) {
    DefaultNativeService service;
    EXPECT_FALSE(service.HasVibrator());
    service.Vibrate();
    service.Vibrate(int64_t{30});
    service.Vibrate(0, 1, 2, 3, -1);
    EXPECT_THROW(service.CancelVibrate(), System::NotImplementedException);
    EXPECT_EQ(KilnEngine::Handheld::VibrateCount(), 0);
}

// State 0 stands for no vibrator and 1 for one present: with 0 no vibration reaches Handheld, with
// 1 it does.
TEST_F(OtherNativeServiceTest, TheIosServiceSettlesToNoVibrator) {
    iOSNativeService asked;
    EXPECT_FALSE(asked.HasVibrator());
    EXPECT_EQ(asked.VibratorState(), 0);

    // Vibrating settles the state as well, without HasVibrator having been asked first.
    iOSNativeService vibrated;
    vibrated.Vibrate(int64_t{30});
    EXPECT_EQ(vibrated.VibratorState(), 0);
    vibrated.Vibrate(0, 1, 2, 3, -1);
    vibrated.CancelVibrate();
    EXPECT_EQ(KilnEngine::Handheld::VibrateCount(), 0);

    iOSNativeService present;
    // The service settles to 0 by itself, so the branch that does vibrate is reached only by
    // setting the state by hand.
    present.SetVibratorStateForTests(1);
    present.Vibrate(0, 1, 2, 3, -1);
    EXPECT_EQ(KilnEngine::Handheld::VibrateCount(), 1);
    // Planted after the successful vibration, so the count of 1 above is unaffected and the catch
    // log gets just this failure.
    KilnEngine::Handheld::SetFailure(std::make_exception_ptr(System::InvalidOperationException("haptics off")));
    present.Vibrate();
    EXPECT_EQ(catchLog->Messages(), std::vector<std::string>{
                                        "iOSNativeService.Vibrate, Exception:System.InvalidOperationException: haptics off"});

    // The flag is static and outlives the three services, so this check needs a start in which no
    // earlier test has left it set.
    EXPECT_FALSE(iOSNativeService::iOSHapticsInitialized);
    iOSNativeService::iOSInitializeHaptics();
    EXPECT_TRUE(iOSNativeService::iOSHapticsInitialized);
}

} // namespace
