#pragma once
// KilnEngine::SimulatedAndroidDevice: the Android device the interop
// stand-in simulates, as a set of Java classes in the registry:
//
// - the engine's player class (AndroidNames::PlayerClass) with the static
//   field "currentActivity": the running activity;
// - the activity (a Context) with "getApplicationContext"() and
//   "getSystemService"(String), and the application context with the same;
// - "android.content.Context" with the static "VIBRATOR_SERVICE" ("vibrator");
// - the vibrator service ("android.os.SystemVibrator", an "android.os.Vibrator"):
//   "hasVibrator"(), "vibrate"(long), "vibrate"(long[], int),
//   "vibrate"(VibrationEffect) from API level 26, "cancel"();
// - "android.os.VibrationEffect" from API level 26: "createOneShot"(long, int),
//   "createWaveform"(long[], int);
// - the vendor HTTP-DNS plug-in (SimulatedHttpDnsPlugin.h) and the client's
//   own Java HTTP-DNS class (SimulatedLegacyHttpDns.h).
//
// Arguments are checked as Android checks them (a repeat index outside the
// pattern, a non-positive one-shot length...), so a wrong call fails here
// as it would on a phone.

#include "platform/android/SimulatedJavaClass.h"

#include <atomic>
#include <memory>
#include <vector>

namespace KilnEngine {

class SimulatedHttpDnsPlugin;
class SimulatedLegacyHttpDns;

struct SimulatedAndroidDeviceOptions {
    int apiLevel = 33;
    // What "hasVibrator"() answers.
    bool hasVibrator = true;
};

// The vibrator service's class; "hasVibrator"() answers what it is told.
class SimulatedVibrator final : public SimulatedJavaClass {
public:
    static constexpr const char* ClassName = "android.os.SystemVibrator";
    static constexpr const char* InterfaceName = "android.os.Vibrator";

    SimulatedVibrator(int apiLevel, bool hasVibrator);
    void SetHasVibrator(bool hasVibrator);

private:
    std::atomic<bool> m_HasVibrator;
};

class SimulatedAndroidDevice {
public:
    // The first API level with "android.os.VibrationEffect".
    static constexpr int VibrationEffectApiLevel = 26;
    static constexpr const char* ContextClass = "android.content.Context";
    static constexpr const char* ApplicationClass = "android.app.Application";
    static constexpr const char* VibrationEffectClass = "android.os.VibrationEffect";
    static constexpr const char* VibratorService = "vibrator";

    static std::vector<std::shared_ptr<SimulatedJavaClass>> MakeClasses(const SimulatedAndroidDeviceOptions& options);
    // The registry holds exactly a new device's classes.
    static void Install(const SimulatedAndroidDeviceOptions& options = {});

    // The installed device's classes (null when a test replaced or removed them).
    static std::shared_ptr<SimulatedJavaClass> Player();
    static std::shared_ptr<SimulatedJavaClass> Activity();
    static std::shared_ptr<SimulatedJavaClass> ApplicationContext();
    static std::shared_ptr<SimulatedJavaClass> Context();
    static std::shared_ptr<SimulatedVibrator> Vibrator();
    static std::shared_ptr<SimulatedJavaClass> VibrationEffect();
    static std::shared_ptr<SimulatedHttpDnsPlugin> HttpDnsPlugin();
    static std::shared_ptr<SimulatedLegacyHttpDns> LegacyHttpDns();
};

} // namespace KilnEngine
