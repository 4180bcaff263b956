#pragma once
// Easing curves of the tween package: Evaluate maps the fraction of a
// tween's time (0..1) to the fraction of its way (0 at 0, 1 at 1; Back and
// Elastic overshoot in between). The numbering is the one scripts use.

#include <cstdint>

namespace KilnEngine::Tweening {

enum class Ease : int32_t {
    Unset = 0, // the default ease (TweenSettings::defaultEase)
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
};

class EaseCurve {
public:
    // Back curves' overshoot, as tween packages usually set it (10% beyond the target).
    static constexpr float DefaultOvershoot = 1.70158f;
    // Elastic curves: amplitude 1 and a period of 0.3 of the tween.
    static constexpr float DefaultPeriod = 0.3f;

    // `t` outside 0..1 is clamped; an unknown value evaluates as Linear and
    // Unset as the default ease.
    static float Evaluate(Ease ease, float t);
};

} // namespace KilnEngine::Tweening
