/*
 * Builds a small Android device out of simulated Java classes and puts it in the registry that the
 * interop looks classes up in. MakeClasses wires the objects together from the inside out: the
 * vibrator instance first, then the application and the activity that hand it out, then the player
 * class whose static field holds the activity. Code under test walks the same chain the other way,
 * from the player to the activity to the vibrator. Install has to run before the lookup functions
 * at the end find anything, as they read the registry and hold no state themselves.
 */
#include "platform/android/simulated/SimulatedAndroidDevice.h"

#include "platform/android/AndroidJavaException.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "platform/android/AndroidNames.h"
#include "platform/android/HttpDnsPluginJava.h"
#include "platform/android/LegacyHttpDnsJava.h"
#include "platform/android/JavaInstance.h"
#include "platform/android/simulated/SimulatedHttpDnsPlugin.h"
#include "platform/android/simulated/SimulatedLegacyHttpDns.h"

#include <string>

namespace KilnEngine {

namespace {

const std::string kString(JavaTypes::String);
const std::string kObject(JavaTypes::Object);
const std::string kLong(JavaTypes::Long);
const std::string kInt(JavaTypes::Int);
const std::string kLongArray(JavaTypes::LongArray);
const std::string kVoid(JavaTypes::Void);
const std::string kBoolean(JavaTypes::Boolean);
// Serves both as a super type of the player's activity class and as the declared type of the
// current-activity field, so the two have to stay the same name.
const std::string kActivity = "android.app.Activity";

// Android's amplitude rule: the default (-1) or 1..255.
constexpr int32_t kDefaultAmplitude = -1;
constexpr int32_t kMaxAmplitude = 255;

// Marked noreturn so that callers can use it as a guard and carry on with the checked value below
// it.
[[noreturn]] void ThrowJava(const char* javaClass, const std::string& message) {
    throw AndroidJavaException::Of(javaClass, message);
}

// The cast is unchecked, so this may only be used on an argument declared as long[]. The result
// refers into the array and must not outlive the argument.
const std::vector<JavaValue>& PatternOf(const JavaValue& value) {
    if (value.IsNull()) ThrowJava("java.lang.NullPointerException", "pattern is null");
    return static_cast<const JavaArray&>(*value.AsReference()).Elements();
}

// The vibrator's own rule for vibrate(long[], int).
void CheckRepeatIndex(const std::vector<JavaValue>& pattern, int32_t repeat) {
    // For a pattern of 2 entries, -1 (no repeat), 0 and 1 pass, while 2 throws "length=2;
    // index=2". The size is cast to a signed type because -1 compared with an unsigned size would
    // become a huge number and be refused.
    if (repeat < -1 || repeat >= static_cast<int32_t>(pattern.size()))
        ThrowJava("java.lang.ArrayIndexOutOfBoundsException",
                  "length=" + std::to_string(pattern.size()) + "; index=" + std::to_string(repeat));
}

std::shared_ptr<SimulatedJavaClass> MakeVibrationEffectClass() {
    auto cls = std::make_shared<SimulatedJavaClass>(SimulatedAndroidDevice::VibrationEffectClass);
    // The handlers are stored in the class itself, so capturing a shared pointer would form a
    // cycle and the class would never be freed.
    std::weak_ptr<SimulatedJavaClass> weak = cls;
    // These initial values matter: createOneShot never sets "repeat" and createWaveform never sets
    // "amplitude", so their effects keep -1 there.
    cls->StaticField("DEFAULT_AMPLITUDE", kInt, kDefaultAmplitude)
        .Field("timings", kLongArray)
        .Field("repeat", kInt, -1)
        .Field("amplitude", kInt, kDefaultAmplitude);
    cls->StaticMethod("createOneShot", {kLong, kInt}, SimulatedAndroidDevice::VibrationEffectClass,
                      [weak](JavaArgs args) {
                          const int64_t millis = args[0].AsLong();
                          const int32_t amplitude = args[1].AsInt();
                          // Zero is refused as well as negative lengths.
                          if (millis <= 0)
                              ThrowJava("java.lang.IllegalArgumentException",
                                        "timing must be positive, got " + std::to_string(millis));
                          // 0 falls in the gap between the default -1 and the lowest real
                          // amplitude 1, so it is refused; 255 passes and 256 does not.
                          if (amplitude != kDefaultAmplitude && (amplitude < 1 || amplitude > kMaxAmplitude))
                              ThrowJava("java.lang.IllegalArgumentException",
                                        "amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive");
                          auto effect = weak.lock()->NewInstance();
                          // A one-shot is kept as a pattern of one entry, so tests read "timings"
                          // the same way for both kinds of effect: createOneShot(30, -1) leaves
                          // {30}.
                          effect->SetFieldValue("timings",
                                                std::make_shared<JavaArray>(std::string(JavaTypes::Long),
                                                                            std::vector<JavaValue>{JavaValue(millis)}));
                          effect->SetFieldValue("amplitude", amplitude);
                          return JavaValue(effect);
                      });
    cls->StaticMethod("createWaveform", {kLongArray, kInt}, SimulatedAndroidDevice::VibrationEffectClass,
                      [weak](JavaArgs args) {
                          const std::vector<JavaValue>& timings = PatternOf(args[0]);
                          const int32_t repeat = args[1].AsInt();
                          // Single zeros are allowed as pauses, so {0, 100} passes, but {0, 0}
                          // would never vibrate and is refused after the loop.
                          bool anyPositive = false;
                          for (const JavaValue& timing : timings) {
                              if (timing.AsLong() < 0)
                                  ThrowJava("java.lang.IllegalArgumentException", "timings must all be >= 0");
                              anyPositive = anyPositive || timing.AsLong() > 0;
                          }
                          // An empty pattern ends here too, as the loop never ran; the repeat
                          // check below therefore sees at least one entry.
                          if (!anyPositive)
                              ThrowJava("java.lang.IllegalArgumentException", "at least one timing must be > 0");
                          // Same range as CheckRepeatIndex, but a different Java exception, so the
                          // two checks can't be merged as they stand.
                          if (repeat < -1 || repeat >= static_cast<int32_t>(timings.size()))
                              ThrowJava("java.lang.IllegalArgumentException",
                                        "repeat index must be within the bounds of the timings array");
                          auto effect = weak.lock()->NewInstance();
                          effect->SetFieldValue("timings", args[0]);
                          effect->SetFieldValue("repeat", repeat);
                          return JavaValue(effect);
                      });
    return cls;
}

// "getSystemService"(String) as the activity and the application answer it.
JavaValue SystemService(const JavaArgs& args, const JavaReference& vibrator) {
    // A null name throws, while an unknown service name gives an empty value and no exception.
    if (args[0].IsNull()) ThrowJava("java.lang.NullPointerException", "name is null");
    if (args[0].AsString() == SimulatedAndroidDevice::VibratorService) return JavaValue(vibrator);
    return {};
}

} // namespace

// ---- the vibrator ----

SimulatedVibrator::SimulatedVibrator(int apiLevel, bool hasVibrator)
    : SimulatedJavaClass(ClassName, {InterfaceName}), m_HasVibrator(hasVibrator) {
    // The flag is read at each call, so SetHasVibrator also affects a device that is already
    // installed.
    Method("hasVibrator", {}, kBoolean, [this](SimulatedJavaObject&, JavaArgs) { return JavaValue(m_HasVibrator.load()); });
    Method("vibrate", {kLong}, kVoid, [](SimulatedJavaObject&, JavaArgs) { return JavaValue(); });
    // Only the null pattern and the repeat index are checked; the timings themselves are not,
    // unlike in createWaveform.
    Method("vibrate", {kLongArray, kInt}, kVoid, [](SimulatedJavaObject&, JavaArgs args) {
        CheckRepeatIndex(PatternOf(args[0]), args[1].AsInt());
        return JavaValue();
    });
    // Below level 26 the overload is not declared at all, so a call with an effect finds no
    // method. MakeClasses tests the same level for the effect class; change both together.
    if (apiLevel >= SimulatedAndroidDevice::VibrationEffectApiLevel) {
        Method("vibrate", {SimulatedAndroidDevice::VibrationEffectClass}, kVoid, [](SimulatedJavaObject&, JavaArgs args) {
            if (args[0].IsNull()) ThrowJava("java.lang.NullPointerException", "effect is null");
            return JavaValue();
        });
    }
    Method("cancel", {}, kVoid, [](SimulatedJavaObject&, JavaArgs) { return JavaValue(); });
}

void SimulatedVibrator::SetHasVibrator(bool hasVibrator) {
    m_HasVibrator.store(hasVibrator);
}

// ---- the device ----

std::vector<std::shared_ptr<SimulatedJavaClass>> SimulatedAndroidDevice::MakeClasses(
    const SimulatedAndroidDeviceOptions& options) {
    std::vector<std::shared_ptr<SimulatedJavaClass>> classes;

    auto vibrator = std::make_shared<SimulatedVibrator>(options.apiLevel, options.hasVibrator);
    // One instance is captured by both getSystemService handlers, so the activity and the
    // application return the same vibrator object.
    const JavaReference vibratorObject = vibrator->NewInstance();

    auto context = std::make_shared<SimulatedJavaClass>(ContextClass);
    context->StaticField("VIBRATOR_SERVICE", kString, VibratorService);

    auto application = std::make_shared<SimulatedJavaClass>(ApplicationClass, std::vector<std::string>{ContextClass});
    // Answers with the receiver itself. Capturing the application object instead would make a
    // cycle, since an instance owns its class and the class owns its handlers.
    application->Method("getApplicationContext", {}, ContextClass,
                        [](SimulatedJavaObject& self, JavaArgs) { return JavaValue(self.shared_from_this()); });
    application->Method("getSystemService", {kString}, kObject,
                        [vibratorObject](SimulatedJavaObject&, JavaArgs args) { return SystemService(args, vibratorObject); });
    const JavaReference applicationObject = application->NewInstance();

    auto activity = std::make_shared<SimulatedJavaClass>(AndroidNames::PlayerActivityClass,
                                                         std::vector<std::string>{kActivity, ContextClass});
    // Capturing is fine here because ownership runs one way: activity class to application object
    // to application class.
    activity->Method("getApplicationContext", {}, ContextClass,
                     [applicationObject](SimulatedJavaObject&, JavaArgs) { return JavaValue(applicationObject); });
    activity->Method("getSystemService", {kString}, kObject,
                     [vibratorObject](SimulatedJavaObject&, JavaArgs args) { return SystemService(args, vibratorObject); });

    auto player = std::make_shared<SimulatedJavaClass>(AndroidNames::PlayerClass);
    // This activity instance keeps its class alive and, through the captured handlers, the
    // application and vibrator objects too.
    player->StaticField(AndroidNames::CurrentActivityField, kActivity, JavaValue(activity->NewInstance()));

    classes.push_back(player);
    classes.push_back(activity);
    classes.push_back(application);
    classes.push_back(context);
    classes.push_back(vibrator);
    // At level 25 this class is left out, so looking it up fails just as the matching vibrate
    // overload does.
    if (options.apiLevel >= VibrationEffectApiLevel) classes.push_back(MakeVibrationEffectClass());
    classes.push_back(std::make_shared<SimulatedHttpDnsPlugin>());
    classes.push_back(SimulatedHttpDnsPlugin::MakeProbeItemClass());
    classes.push_back(std::make_shared<SimulatedLegacyHttpDns>());
    return classes;
}

void SimulatedAndroidDevice::Install(const SimulatedAndroidDeviceOptions& options) {
    // Without this, classes of an earlier device could survive: installing level 25 after level 33
    // would leave VibrationEffect registered.
    AndroidJavaRegistry::Clear();
    for (auto& cls : MakeClasses(options)) AndroidJavaRegistry::Register(std::move(cls));
}

// Looked up afresh at each call, so after another Install this gives the new device's class, while
// a pointer taken earlier still refers to the old one.
std::shared_ptr<SimulatedJavaClass> SimulatedAndroidDevice::Player() {
    return AndroidJavaRegistry::Find(AndroidNames::PlayerClass);
}

std::shared_ptr<SimulatedJavaClass> SimulatedAndroidDevice::Activity() {
    return AndroidJavaRegistry::Find(AndroidNames::PlayerActivityClass);
}

std::shared_ptr<SimulatedJavaClass> SimulatedAndroidDevice::ApplicationContext() {
    return AndroidJavaRegistry::Find(ApplicationClass);
}

std::shared_ptr<SimulatedJavaClass> SimulatedAndroidDevice::Context() {
    return AndroidJavaRegistry::Find(ContextClass);
}

// Looked up as the derived type so that tests can reach SetHasVibrator.
std::shared_ptr<SimulatedVibrator> SimulatedAndroidDevice::Vibrator() {
    return AndroidJavaRegistry::Find<SimulatedVibrator>(SimulatedVibrator::ClassName);
}

// Also null on a device below level 26, where Install never registers the class.
std::shared_ptr<SimulatedJavaClass> SimulatedAndroidDevice::VibrationEffect() {
    return AndroidJavaRegistry::Find(VibrationEffectClass);
}

std::shared_ptr<SimulatedHttpDnsPlugin> SimulatedAndroidDevice::HttpDnsPlugin() {
    return AndroidJavaRegistry::Find<SimulatedHttpDnsPlugin>(HttpDnsPluginJava::PluginClass);
}

std::shared_ptr<SimulatedLegacyHttpDns> SimulatedAndroidDevice::LegacyHttpDns() {
    return AndroidJavaRegistry::Find<SimulatedLegacyHttpDns>(LegacyHttpDnsJava::SdkClass);
}

} // namespace KilnEngine
