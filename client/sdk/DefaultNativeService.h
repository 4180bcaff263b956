#pragma once
// CustomSdk::DefaultNativeService: vibration where there is none (desktop,
// editor, web): no vibrator, vibrations do nothing, and CancelVibrate
// fails to its caller with System::NotImplementedException.

#include "client/sdk/INativeService.h"
#include "client/sdk/ISdkService.h"

namespace CustomSdk {

class DefaultNativeService : public INativeService, public ISdkService {
public:
    static constexpr const char* TypeName = "CustomSdk.DefaultNativeService";

    bool HasVibrator() override { return false; }
    void CancelVibrate() override;
    void Vibrate() override {}
    void Vibrate(int64_t) override {}
    void Vibrate(int32_t, int32_t, int32_t, int32_t, int32_t) override {}

    void OnDestroy() override {}
    void OnFrame() override {}
    void OnPause() override {}
    void OnResume() override {}
};

} // namespace CustomSdk
