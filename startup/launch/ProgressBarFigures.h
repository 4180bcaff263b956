#pragma once
// The launcher progress bar's arithmetic: the text under the bar and the
// per-frame easing of the shown value toward its target.

#include <string>

namespace Launch {

class ProgressBarFigures {
public:
    // The shown value covers this share of the remaining distance per second
    // of frame time (so a frame of 0.2 s or more reaches the target).
    static constexpr float kEaseRate = 5.0f;

    // value x 100 with one decimal and "%": 0.456 gives "45.6%", 1 "100.0%".
    static std::string PercentText(float value);
    // The text under the bar: `progressText` unless it is empty, else PercentText.
    static std::string BarText(float value, const std::string& progressText);
    // value + (target - value) x clamp(deltaTime x kEaseRate, 0, 1).
    static float Ease(float value, float target, float deltaTime);
};

} // namespace Launch
