#pragma once
// UC.Animation.AnimationCurveProxy: four curves a template sets for scripts
// to read.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/effects/AnimationCurve.h"

namespace UC::Animation {

class AnimationCurveProxy : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UC.Animation.AnimationCurveProxy";

    KilnEngine::AnimationCurve curve1;
    KilnEngine::AnimationCurve curve2;
    KilnEngine::AnimationCurve curve3;
    KilnEngine::AnimationCurve curve4;
};

} // namespace UC::Animation
