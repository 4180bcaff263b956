/*
 * Turns vibration requests into calls on Android's Java objects. The private getters form a chain
 * in which the player class yields the activity, and the activity yields the application context
 * and the vibrator, so asking for the last handle fetches the ones before it. The getters let
 * exceptions through, and the public operations that use them hold the try blocks. The API level
 * parsed from the operating-system text decides between effect objects and the older calls with
 * plain numbers.
 */
#include "client/sdk/AndroidNativeService.h"

#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/SystemInfo.h"
#include "platform/Handheld.h"
#include "platform/android/AndroidNames.h"

#include <string>
#include <vector>

namespace CustomSdk {

namespace {

using KilnEngine::AndroidJavaClass;
using KilnEngine::AndroidJavaObject;

constexpr const char* kVibratorService = "vibrator";
constexpr const char* kContextClass = "android.content.Context";
constexpr const char* kVibrationEffectClass = "android.os.VibrationEffect";
// Exactly this many characters are taken after the marker; a shorter or non-numeric piece makes
// the level 0.
constexpr size_t kApiDigits = 2;

// Call it only inside a catch block, because std::current_exception is null once no exception is
// being handled.
std::string CurrentFailure() {
    return System::DescribeException(std::current_exception());
}

} // namespace

// For a text containing "API-33" the digits are "33" and the loop gives 3, then 3 * 10 + 3 = 33. A
// text ending in "API-9" leaves one character and gives 0.
int32_t AndroidNativeService::ParseApiLevel(std::string_view operatingSystem) {
    const size_t marker = operatingSystem.find(ApiMarker);
    if (marker == std::string_view::npos) return 0;
    // The start can't lie past the end, since find matched the whole marker, so substr doesn't
    // throw; it only shortens the result when the text ends early.
    const std::string_view digits = operatingSystem.substr(marker + ApiMarker.size(), kApiDigits);
    if (digits.size() != kApiDigits) return 0;
    int32_t level = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        level = level * 10 + (c - '0');
    }
    return level;
}

// Zero means both "not read yet" and "could not be parsed". An unreadable text is therefore parsed
// again on each call, and the caller takes the path for levels below 26.
int32_t AndroidNativeService::AndroidVersion() {
    if (m_AndroidVersion == 0) m_AndroidVersion = ParseApiLevel(KilnEngine::SystemInfo::operatingSystem());
    return m_AndroidVersion;
}

// The player class has to come first, because the activity is read from one of its static fields.
const AndroidJavaObject& AndroidNativeService::CurrentActivity() {
    if (m_KilnPlayer.IsNull()) m_KilnPlayer = AndroidJavaClass(KilnEngine::AndroidNames::PlayerClass);
    if (m_CurrentActivity.IsNull())
        m_CurrentActivity = m_KilnPlayer.GetStatic<AndroidJavaObject>(KilnEngine::AndroidNames::CurrentActivityField);
    return m_CurrentActivity;
}

const AndroidJavaObject& AndroidNativeService::AppContext() {
    if (m_AppContext.IsNull()) m_AppContext = CurrentActivity().Call<AndroidJavaObject>("getApplicationContext");
    return m_AppContext;
}

const AndroidJavaObject& AndroidNativeService::Vibrator() {
    if (m_Vibrator.IsNull()) m_Vibrator = CurrentActivity().Call<AndroidJavaObject>("getSystemService", kVibratorService);
    return m_Vibrator;
}

// Below level 26 the class does not exist on the device, so it isn't looked up. Callers check the
// version before they call a static method on the result.
const AndroidJavaClass& AndroidNativeService::VibrationEffect() {
    if (m_VibrationEffect.IsNull() && AndroidVersion() >= VibrationEffectApiLevel)
        m_VibrationEffect = AndroidJavaClass(kVibrationEffectClass);
    return m_VibrationEffect;
}

// The answer is cached as 0 or 1; the initial -1 means the device has not been asked yet.
bool AndroidNativeService::HasVibrator() {
    if (m_HasVibrator == 0 || m_HasVibrator == 1) return m_HasVibrator == 1;
    try {
        // The service name comes from the Java constant here, and the vibrator is a local handle
        // got through the application context, so this check leaves m_Vibrator untouched.
        const std::string service = AndroidJavaClass(kContextClass).GetStatic<std::string>("VIBRATOR_SERVICE");
        AndroidJavaObject vibrator = AppContext().Call<AndroidJavaObject>("getSystemService", service);
        m_HasVibrator = vibrator.Call<bool>("hasVibrator") ? 1 : 0;
    } catch (...) {
        // A device that can't say is treated as one without a vibrator for the rest of the run.
        m_HasVibrator = 0;
        Foundation::Seams::CatchLog::DoCatchLog(
            System::Format("AndroidNativeService.HasVibrator, Exception:{0}", CurrentFailure()));
    }
    return m_HasVibrator == 1;
}

void AndroidNativeService::Vibrate() {
    try {
        KilnEngine::Handheld::Vibrate();
    } catch (...) {
        Foundation::Seams::CatchLog::DoCatchLog(
            System::Format("AndroidNativeService.Vibrate, Exception:{0}", CurrentFailure()));
    }
}

// From level 26 the duration is wrapped in a one-shot effect at the default amplitude; older
// systems take the bare milliseconds.
void AndroidNativeService::Vibrate(int64_t millis) {
    try {
        if (AndroidVersion() >= VibrationEffectApiLevel) {
            AndroidJavaObject effect =
                VibrationEffect().CallStatic<AndroidJavaObject>("createOneShot", millis, DefaultAmplitude);
            Vibrator().Call("vibrate", effect);
            // The Java effect serves this one call, so its handle is given up at once.
            effect.Dispose();
        } else {
            Vibrator().Call("vibrate", millis);
        }
    } catch (...) {
        Foundation::Seams::CatchLog::DoCatchLog(
            System::Format("AndroidNativeService.Vibrate millis:{0}, Exception:{1}", millis, CurrentFailure()));
    }
}

void AndroidNativeService::Vibrate(int32_t firstNum, int32_t secondNum, int32_t thirdNum, int32_t fourthNum,
                                   int32_t repeatNum) {
    // Widened to 64 bits because the Java side takes an array of long. Android reads the entries
    // as alternating pause and vibration times: 0, 100, 50, 100 vibrates for 100 ms, rests for 50
    // and vibrates for 100 again. A repeatNum of -1 plays it once, while an index repeats from
    // that entry.
    const std::vector<int64_t> pattern{firstNum, secondNum, thirdNum, fourthNum};
    try {
        if (AndroidVersion() >= VibrationEffectApiLevel) {
            AndroidJavaObject effect = VibrationEffect().CallStatic<AndroidJavaObject>("createWaveform", pattern, repeatNum);
            Vibrator().Call("vibrate", effect);
            effect.Dispose();
        } else {
            Vibrator().Call("vibrate", pattern, repeatNum);
        }
    } catch (...) {
        const std::string joined = std::to_string(firstNum) + "," + std::to_string(secondNum) + "," +
                                   std::to_string(thirdNum) + "," + std::to_string(fourthNum);
        Foundation::Seams::CatchLog::DoCatchLog(
            System::Format("AndroidNativeService.Vibrate, pattern:{0}, Exception:{1}", joined, CurrentFailure()));
    }
}

void AndroidNativeService::CancelVibrate() {
    try {
        Vibrator().Call("cancel");
    } catch (...) {
        Foundation::Seams::CatchLog::DoCatchLog(
            System::Format("AndroidNativeService.CancelVibrate, Exception:{0}", CurrentFailure()));
    }
}

} // namespace CustomSdk
