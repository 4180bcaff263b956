/*
 * Drives the simulated Android device through the Java wrappers that engine code uses, then checks
 * the outcome from both sides. Calls go in through AndroidJavaObject and AndroidJavaClass, while
 * the static accessors of SimulatedAndroidDevice change its state, script failures and read the
 * vibrator's call log. Java errors surface as AndroidJavaException, which JavaFailure turns into
 * text that can be compared. The device is shared state, so a test that wants another API level or
 * a clean log installs a new device and looks its objects up again.
 */
#include "AndroidJavaTestSupport.h"

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaException.h"
#include "platform/android/AndroidNames.h"
#include "platform/android/simulated/SimulatedAndroidDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KilnEngine;
using ::testing::HasSubstr;

namespace {

class SimulatedAndroidDeviceTest : public PlatformTests::AndroidJavaTest {
protected:
    // Looks the activity up on every call and keeps nothing. Vibrator() relies on this, so after
    // an Install in mid-test the next call goes through the lookup again instead of using an older
    // object.
    static AndroidJavaObject Activity() {
        return AndroidJavaClass(AndroidNames::PlayerClass).GetStatic<AndroidJavaObject>(AndroidNames::CurrentActivityField);
    }
    static AndroidJavaObject Vibrator() {
        return Activity().Call<AndroidJavaObject>("getSystemService", "vibrator");
    }

    // Runs the call and gives the Java exception's message, or an empty string when nothing was
    // thrown. Exceptions of other types are not caught here, so they still fail the test.
    template <class F>
    static std::string JavaFailure(F&& call) {
        try {
            call();
        } catch (const AndroidJavaException& e) {
            return e.Message();
        }
        return {};
    }
};

TEST_F(SimulatedAndroidDeviceTest, TheActivityAndTheContextReachOneVibrator) {
    AndroidJavaObject activity = Activity();
    ASSERT_FALSE(activity.IsNull());
    AndroidJavaObject context = activity.Call<AndroidJavaObject>("getApplicationContext");
    const std::string service =
        AndroidJavaClass("android.content.Context").GetStatic<std::string>("VIBRATOR_SERVICE");
    EXPECT_EQ(service, "vibrator");
    AndroidJavaObject fromContext = context.Call<AndroidJavaObject>("getSystemService", service);
    // Compares the underlying Java objects, because each lookup returns its own wrapper.
    EXPECT_EQ(fromContext.Object(), Vibrator().Object());
    EXPECT_TRUE(fromContext.Call<bool>("hasVibrator"));
    // An unknown service gives a null object and does not throw, so callers have to test IsNull().
    EXPECT_TRUE(context.Call<AndroidJavaObject>("getSystemService", "audio").IsNull());

    // The switch is flipped after fromContext was obtained: a reference already held must see the
    // new state.
    SimulatedAndroidDevice::Vibrator()->SetHasVibrator(false);
    EXPECT_FALSE(fromContext.Call<bool>("hasVibrator"));
}

TEST_F(SimulatedAndroidDeviceTest, VibrationsAreCheckedAsAndroidChecksThem) {
    AndroidJavaObject vibrator = Vibrator();
    AndroidJavaClass effects("android.os.VibrationEffect");
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* failure; // "" for none
    };
    // The cases run in order on one vibrator and the log below lists them in that order, so adding
    // or moving a case that reaches the vibrator changes the expected log. The patterns have four
    // entries: a repeat index of 3 is the last one allowed, 4 is out of bounds, and -1 means no
    // repeat. The C++ argument type picks the Java overload, so int64_t{30} finds vibrate(long)
    // while a plain 30 finds no method.
    const std::vector<Case> cases = {
        {"one shot", [&] { vibrator.Call("vibrate", int64_t{30}); }, ""},
        {"pattern, no repeat", [&] { vibrator.Call("vibrate", std::vector<int64_t>{0, 100, 50, 100}, -1); }, ""},
        {"pattern, repeat from 3", [&] { vibrator.Call("vibrate", std::vector<int64_t>{0, 100, 50, 100}, 3); }, ""},
        {"pattern, repeat past the end",
         [&] { vibrator.Call("vibrate", std::vector<int64_t>{0, 100, 50, 100}, 4); },
         "java.lang.ArrayIndexOutOfBoundsException: length=4; index=4"},
        {"millis as an int", [&] { vibrator.Call("vibrate", 30); }, "java.lang.NoSuchMethodError"},
        {"effect one shot",
         [&] { vibrator.Call("vibrate", effects.CallStatic<AndroidJavaObject>("createOneShot", int64_t{30}, -1)); },
         ""},
        {"effect of zero length", [&] { effects.CallStatic<AndroidJavaObject>("createOneShot", int64_t{0}, -1); },
         "java.lang.IllegalArgumentException: timing must be positive, got 0"},
        {"amplitude out of range", [&] { effects.CallStatic<AndroidJavaObject>("createOneShot", int64_t{5}, 256); },
         "java.lang.IllegalArgumentException: amplitude must either be DEFAULT_AMPLITUDE"},
        {"waveform",
         [&] {
             vibrator.Call("vibrate", effects.CallStatic<AndroidJavaObject>(
                                          "createWaveform", std::vector<int64_t>{0, 100, 50, 100}, -1));
         },
         ""},
        {"waveform with a negative timing",
         [&] { effects.CallStatic<AndroidJavaObject>("createWaveform", std::vector<int64_t>{0, -1, 50, 100}, -1); },
         "timings must all be >= 0"},
        {"waveform of zeros",
         [&] { effects.CallStatic<AndroidJavaObject>("createWaveform", std::vector<int64_t>{0, 0, 0, 0}, -1); },
         "at least one timing must be > 0"},
        {"waveform repeat past the end",
         [&] { effects.CallStatic<AndroidJavaObject>("createWaveform", std::vector<int64_t>{0, 100, 50, 100}, 4); },
         "repeat index must be within the bounds"},
        {"cancel", [&] { vibrator.Call("cancel"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string failure = JavaFailure(c.call);
        // Success needs an exact comparison, since HasSubstr("") would match any failure text.
        if (*c.failure == '\0') {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_THAT(failure, HasSubstr(c.failure));
        }
    }
    // Eight of the thirteen cases show up. A call is logged even when the vibrator then rejects
    // it, as with repeat index 4 and the int argument. The other five fail while the effect is
    // being created, so no vibrate call is made for them.
    EXPECT_EQ(SimulatedAndroidDevice::Vibrator()->CallLog(),
              (std::vector<std::string>{"vibrate(30L)", "vibrate(long[]{0L,100L,50L,100L}, -1)",
                                        "vibrate(long[]{0L,100L,50L,100L}, 3)", "vibrate(long[]{0L,100L,50L,100L}, 4)",
                                        "vibrate(30)", "vibrate(android.os.VibrationEffect)",
                                        "vibrate(android.os.VibrationEffect)", "cancel()"}));
}

TEST_F(SimulatedAndroidDeviceTest, BeforeApiLevel26ThereAreNoVibrationEffects) {
    // Replaces the device before any class is looked up, so the lookups below run against API
    // level 25.
    SimulatedAndroidDevice::Install({.apiLevel = 25});
    EXPECT_EQ(JavaFailure([] { AndroidJavaClass("android.os.VibrationEffect"); }),
              "java.lang.ClassNotFoundException: android.os.VibrationEffect");
    // The long[] form does not depend on VibrationEffect and must keep working at this level.
    EXPECT_EQ(JavaFailure([] { Vibrator().Call("vibrate", std::vector<int64_t>{0, 100, 50, 100}, -1); }), "");
    EXPECT_EQ(SimulatedAndroidDevice::VibrationEffect(), nullptr);
}

TEST_F(SimulatedAndroidDeviceTest, InstallGivesAFreshDevice) {
    Vibrator().Call("cancel");
    SimulatedAndroidDevice::Vibrator()->FailOn("cancel", "java.lang.SecurityException: no permission");
    SimulatedAndroidDevice::Install();
    // Read before the next cancel, which would add an entry of its own. The cancel then shows that
    // the scripted SecurityException went away with the old device.
    EXPECT_TRUE(SimulatedAndroidDevice::Vibrator()->CallLog().empty());
    EXPECT_EQ(JavaFailure([] { Vibrator().Call("cancel"); }), "");
}

} // namespace
