/*
 * Turns a progress fraction into the text under the bar and moves the shown value toward its
 * target by a share that grows with frame time.
 */
#include "startup/launch/ProgressBarFigures.h"

#include "kiln/base/NumberFormat.h"

namespace Launch {

namespace {
constexpr float kPercent = 100.0f;
constexpr const char* kOneDecimal = "0.0";
} // namespace

std::string ProgressBarFigures::PercentText(float value) {
    return System::FormatNumber(value * kPercent, kOneDecimal) + "%";
}

std::string ProgressBarFigures::BarText(float value, const std::string& progressText) {
    return progressText.empty() ? PercentText(value) : progressText;
}

float ProgressBarFigures::Ease(float value, float target, float deltaTime) {
    // A 0.1 s frame gives share 0.5, so 0.2 on the way to 0.8 becomes 0.5; capping the share at 1
    // keeps long frames from overshooting.
    float share = deltaTime * kEaseRate;
    // Written so a NaN frame time moves nothing.
    share = share > 0.0f ? (share < 1.0f ? share : 1.0f) : 0.0f;
    return value + (target - value) * share;
}

} // namespace Launch
