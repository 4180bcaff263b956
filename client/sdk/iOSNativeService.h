#pragma once
// CustomSdk::iOSNativeService: vibration on iOS. The vibrator state starts
// unknown (-1); the first question or vibration settles it to "none" (0),
// and nothing in the client sets it to "present" (1), so an iOS device
// reports no vibrator and never vibrates. When it is present the engine's
// default handheld vibration runs, its failure going to the catch log.

#include "client/sdk/INativeService.h"
#include "client/sdk/ISdkService.h"

#include <cstdint>

namespace CustomSdk {

class iOSNativeService : public INativeService, public ISdkService {
public:
    static constexpr const char* TypeName = "CustomSdk.iOSNativeService";

    bool HasVibrator() override;
    void CancelVibrate() override {}
    void Vibrate() override;
    // The length is ignored.
    void Vibrate(int64_t millis) override;
    // As Vibrate().
    void Vibrate(int32_t firstNum, int32_t secondNum, int32_t thirdNum, int32_t fourthNum, int32_t repeatNum) override;

    void OnDestroy() override {}
    void OnFrame() override {}
    void OnPause() override {}
    void OnResume() override {}

    static void iOSInitializeHaptics() { iOSHapticsInitialized = true; }
    static inline bool iOSHapticsInitialized = false;

    // The vibrator state as stored (-1, 0 or 1); the setter is for tests.
    int32_t VibratorState() const noexcept { return m_HasVibrator; }
    void SetVibratorStateForTests(int32_t state) noexcept { m_HasVibrator = state; }
    static void ResetForTests() { iOSHapticsInitialized = false; }

private:
    int32_t m_HasVibrator = -1;
};

} // namespace CustomSdk
