#pragma once
// CustomSdk::AndroidNativeService: vibration on Android through the Java
// interop: the system vibrator service, and from API level 26 the
// vibration effects. Every Java handle is fetched on first use and cached
// once obtained (a null one is asked again next time). Java failures never
// reach the caller: each operation hands its text to the telemetry's catch
// log. Main thread.

#include "client/sdk/INativeService.h"
#include "client/sdk/ISdkService.h"
#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaObject.h"

#include <cstdint>
#include <string_view>

namespace CustomSdk {

class AndroidNativeService : public INativeService, public ISdkService {
public:
    static constexpr const char* TypeName = "CustomSdk.AndroidNativeService";
    // The first API level with "android.os.VibrationEffect".
    static constexpr int32_t VibrationEffectApiLevel = 26;
    // VibrationEffect.DEFAULT_AMPLITUDE.
    static constexpr int32_t DefaultAmplitude = -1;
    static constexpr std::string_view ApiMarker = "API-";

    AndroidNativeService() = default;

    bool HasVibrator() override;
    void CancelVibrate() override;
    void Vibrate() override;
    void Vibrate(int64_t millis) override;
    void Vibrate(int32_t firstNum, int32_t secondNum, int32_t thirdNum, int32_t fourthNum, int32_t repeatNum) override;

    void OnDestroy() override {}
    void OnFrame() override {}
    void OnPause() override {}
    void OnResume() override {}

    // The API level in the operating-system text: the two characters after
    // "API-" as a number; 0 when the marker is missing or they are no number.
    static int32_t ParseApiLevel(std::string_view operatingSystem);
    // The cached level, read from SystemInfo while it is 0.
    int32_t AndroidVersion();

private:
    const KilnEngine::AndroidJavaObject& CurrentActivity();
    const KilnEngine::AndroidJavaObject& AppContext();
    const KilnEngine::AndroidJavaObject& Vibrator();
    // Null below API level 26.
    const KilnEngine::AndroidJavaClass& VibrationEffect();

    int32_t m_AndroidVersion = 0;
    KilnEngine::AndroidJavaObject m_AppContext;
    KilnEngine::AndroidJavaObject m_CurrentActivity;
    KilnEngine::AndroidJavaClass m_KilnPlayer;
    KilnEngine::AndroidJavaClass m_VibrationEffect;
    KilnEngine::AndroidJavaObject m_Vibrator;
    int32_t m_HasVibrator = -1;
};

} // namespace CustomSdk
