/*
 * Turns a tween's linear progress into eased progress. Evaluate clamps the input, resolves Unset
 * through the tween settings, returns both ends exactly and then picks a formula. Bounce and
 * elastic are written once in their Out form: In is that curve turned about, 1 - f(1 - t), and
 * InOut joins two half-size copies at t = 0.5. Results may leave the 0 to 1 range between the
 * ends.
 */
#include "kiln/engine/tween/Ease.h"

#include "kiln/engine/tween/TweenSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace KilnEngine::Tweening {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;

float Power(float t, int n) {
    float value = 1.0f;
    for (int i = 0; i < n; ++i) value *= t;
    return value;
}

float InPower(float t, int n) { return Power(t, n); }
float OutPower(float t, int n) { return 1.0f - Power(1.0f - t, n); }
float InOutPower(float t, int n) {
    // For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125 and t = 0.75 gives 1 - 0.25 / 2 = 0.875. Both
    // halves meet at 0.5.
    return t < 0.5f ? Power(2.0f, n - 1) * Power(t, n) : 1.0f - Power(-2.0f * t + 2.0f, n) / 2.0f;
}

float OutBounce(float t) {
    // Four falling arcs, each a parabola with a smaller bounce.
    constexpr float kScale = 7.5625f;
    // kScale is kStep squared, so the first arc reaches 1 at t = 1 / kStep. Each later arc shifts
    // t to its own lowest point, and its added constant makes it meet its neighbours at 1: the
    // second is 0.5 / kStep wide on each side, giving 0.25 + 0.75.
    constexpr float kStep = 2.75f;
    if (t < 1.0f / kStep) return kScale * t * t;
    if (t < 2.0f / kStep) {
        t -= 1.5f / kStep;
        return kScale * t * t + 0.75f;
    }
    if (t < 2.5f / kStep) {
        t -= 2.25f / kStep;
        return kScale * t * t + 0.9375f;
    }
    t -= 2.625f / kStep;
    return kScale * t * t + 0.984375f;
}

float Elastic(float t) {
    // A damped sine that ends at 1 from above and below.
    constexpr float kTwoPi = 2.0f * kPi;
    // A quarter period back, the sine starts at -1, so the curve starts at 0.
    const float shift = EaseCurve::DefaultPeriod / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * kTwoPi / EaseCurve::DefaultPeriod) + 1.0f;
}

} // namespace

float EaseCurve::Evaluate(Ease ease, float t) {
    // Comes first because clamp lets NaN through.
    if (std::isnan(t)) t = 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // The default may itself be Unset, in which case OutQuad is used.
    if (ease == Ease::Unset) ease = TweenSettings::defaultEase() == Ease::Unset ? Ease::OutQuad : TweenSettings::defaultEase();
    // The ends are exact whatever the curve's rounding.
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    constexpr float s = DefaultOvershoot;
    switch (ease) {
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return InPower(t, 2);
    case Ease::OutQuad: return OutPower(t, 2);
    case Ease::InOutQuad: return InOutPower(t, 2);
    case Ease::InCubic: return InPower(t, 3);
    case Ease::OutCubic: return OutPower(t, 3);
    case Ease::InOutCubic: return InOutPower(t, 3);
    case Ease::InQuart: return InPower(t, 4);
    case Ease::OutQuart: return OutPower(t, 4);
    case Ease::InOutQuart: return InOutPower(t, 4);
    case Ease::InQuint: return InPower(t, 5);
    case Ease::OutQuint: return OutPower(t, 5);
    case Ease::InOutQuint: return InOutPower(t, 5);
    // At t = 0 this would give 2^-10, about 0.001; the exact ends above avoid that offset.
    case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    // The clamp on t keeps the root's argument from going negative.
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                        : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    case Ease::InElastic: return 1.0f - Elastic(1.0f - t);
    case Ease::OutElastic: return Elastic(t);
    case Ease::InOutElastic:
        return t < 0.5f ? (1.0f - Elastic(1.0f - 2.0f * t)) / 2.0f : (1.0f + Elastic(2.0f * t - 1.0f)) / 2.0f;
    // For a positive s this is below 0 while t < s / (s + 1). With s = 1, t = 0.25 gives 0.0625 *
    // -0.5 = -0.03125.
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
        // The halves are drawn at half height, so they get a larger overshoot.
        const float s2 = s * 1.525f;
        return t < 0.5f ? (4.0f * t * t * ((s2 + 1.0f) * 2.0f * t - s2)) / 2.0f
                        : ((2.0f * t - 2.0f) * (2.0f * t - 2.0f) * ((s2 + 1.0f) * (2.0f * t - 2.0f) + s2) + 2.0f) / 2.0f;
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        // At t = 0.25 this takes OutBounce(0.5) = 0.765625 and gives (1 - 0.765625) / 2, about
        // 0.117.
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    case Ease::Linear:
    // A value outside the enum's cases is treated as linear.
    default: return t;
    }
}

} // namespace KilnEngine::Tweening
