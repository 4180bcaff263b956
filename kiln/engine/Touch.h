#pragma once
// One finger on the screen during a frame, as the host reports it.

#include "kiln/engine/math/Vector2.h"

namespace KilnEngine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    // Stable for the life of the contact; reused by the OS after it ends.
    int fingerId = 0;
    // Screen pixels, origin bottom-left.
    Vector2 position;
    // Movement since the previous frame.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

} // namespace KilnEngine
