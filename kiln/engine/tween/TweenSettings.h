/*
 * Keeps three process-wide values in static members behind plain getters and setters, with no
 * locking. A new value is seen by the next read anywhere in the program.
 */
#pragma once
// Defaults that new tweens take: ease (OutQuad), auto-kill on completion
// (on) and loop type (Restart).

#include "kiln/engine/tween/Ease.h"
#include "kiln/engine/tween/LoopType.h"

namespace KilnEngine::Tweening {

class TweenSettings {
public:
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    static Ease defaultEase() noexcept { return s_DefaultEase; }
    // Unset goes back to OutQuad.
    static void set_defaultEase(Ease value) noexcept { s_DefaultEase = value == Ease::Unset ? kDefaultEase : value; }
    static bool defaultAutoKill() noexcept { return s_DefaultAutoKill; }
    static void set_defaultAutoKill(bool value) noexcept { s_DefaultAutoKill = value; }
    static LoopType defaultLoopType() noexcept { return s_DefaultLoopType; }
    static void set_defaultLoopType(LoopType value) noexcept { s_DefaultLoopType = value; }

    // Repeats the members' initial values, so a default changed in one place must change in both.
    static void ResetForTests() noexcept {
        s_DefaultEase = kDefaultEase;
        s_DefaultAutoKill = true;
        s_DefaultLoopType = LoopType::Restart;
    }

private:
    // Inline statics give all including files one shared copy without a definition in a source
    // file.
    static inline Ease s_DefaultEase = kDefaultEase;
    static inline bool s_DefaultAutoKill = true;
    static inline LoopType s_DefaultLoopType = LoopType::Restart;
};

} // namespace KilnEngine::Tweening
