#pragma once
// TweenManager: holds the live tweens and steps them once per frame, in an
// update hook of the frame loop (after the behaviours' Update). The hook is
// there only while tweens are: an idle frame costs nothing.
//
// - Add registers a new tween; the shortcuts do it for you. A tween first
//   moves in the frame after the one it was added in.
// - Kill by target, by id or all: each matching tween is killed (completed
//   first when asked) with its callbacks; Kill counts them.
// - Tweens added or killed by a callback during a step take effect at once
//   for the killed, from the next frame for the added.
//
// Main thread only. ResetForTests drops every tween without callbacks (the
// engine reset drops frame hooks; the next Add puts the hook back).

#include "kiln/engine/Object.h"
#include "kiln/engine/tween/Tween.h"

#include <memory>
#include <string_view>

namespace KilnEngine::Tweening {

class TweenManager {
public:
    template <class T>
    static std::shared_ptr<T> Add(std::shared_ptr<T> tween) {
        AddTween(tween);
        return tween;
    }

    // One step of every live tween; the frame hook calls it with the frame's
    // scaled and unscaled time.
    static void Update(float deltaTime, float unscaledDeltaTime);

    static int Kill(const Ref<Object>& target, bool complete = false);
    static int Kill(std::string_view id, bool complete = false);
    static int KillAll(bool complete = false);
    // True when a live tween has this target.
    static bool IsTweening(const Ref<Object>& target);
    // Live (not killed) tweens, and those of them playing.
    static int TotalActiveTweens();
    static int TotalPlayingTweens();

    static void ResetForTests();

private:
    static void AddTween(const std::shared_ptr<Tween>& tween);
};

} // namespace KilnEngine::Tweening
