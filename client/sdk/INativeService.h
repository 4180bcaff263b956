#pragma once
// CustomSdk::INativeService: the device's vibration, as the Lua game asks for
// it through CSdk ("INativeService"). One implementation per platform family:
// AndroidNativeService, iOSNativeService, DefaultNativeService.

#include <cstdint>

namespace CustomSdk {

class INativeService {
public:
    virtual ~INativeService() = default;

    // Whether the device can vibrate.
    virtual bool HasVibrator() = 0;
    // Stops a running vibration.
    virtual void CancelVibrate() = 0;
    // One vibration of the platform's default length.
    virtual void Vibrate() = 0;
    // One vibration of `millis` milliseconds.
    virtual void Vibrate(int64_t millis) = 0;
    // A waveform of four durations in milliseconds, off and on alternately
    // starting with off; `repeatNum` is the index at which the pattern starts
    // again, -1 for none.
    virtual void Vibrate(int32_t firstNum, int32_t secondNum, int32_t thirdNum, int32_t fourthNum,
                         int32_t repeatNum) = 0;
};

} // namespace CustomSdk
