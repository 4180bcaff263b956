#pragma once
// The primary pointer button as the relays read it: mouse button 0, or any
// finger on the screen (a touch counts as that button). Position: the first
// finger while one is down, else the mouse.

#include "kiln/engine/math/Vector2.h"

namespace UC::Input {

class PrimaryPointer {
public:
    static bool Held();
    // Went down / up in this frame.
    static bool Down();
    static bool Up();
    static KilnEngine::Vector2 Position();
};

} // namespace UC::Input
