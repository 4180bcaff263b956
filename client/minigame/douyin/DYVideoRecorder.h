#pragma once
// Sdk.DouYin.DYVideoRecorder: the Douyin host's screen recorder. Each
// operation asks DYSdk's host by "DYVideoRecorder.<operation>" (Enable's
// write by "DYVideoRecorder.set_Enable"); on the Android build nothing
// happens, Enable reads false and the states and duration read 0.
// Main thread only.

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Sdk::DouYin {

class DYVideoRecorder {
public:
    using TextCallback = System::Action<int32_t, std::optional<std::string>>;

    DYVideoRecorder() = default;

    static void StartRecord(bool recordAudio, int32_t recordMaxSeconds, TextCallback callback);
    static void StopRecord();
    static void ShareVideo(const std::string& jsonData, TextCallback callback);
    static void SetDefaultBGM(const std::string& bgmLink);
    static void SetKeyFrameInterval(int32_t millseconds);
    static bool Enable();
    static void set_Enable(bool value);
    static int32_t GetRecordState();
    static int32_t GetShareState();
    static int32_t GetRecordDuration();
};

} // namespace Sdk::DouYin
