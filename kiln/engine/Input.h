#pragma once
// Input as game code reads it during a frame. The host (and tests) feed key
// and button presses, the pointer, touches and tilt; the frame loop calls
// BeginFrame() at the start of every frame, which turns the presses and
// releases seen since the previous frame into this frame's Down/Up flags. A
// key pressed and released between two frames reads Down and Up in the next
// frame (GetKey then reads false: it is the live held state).
// Pointer position, touches and acceleration are current values, visible as
// soon as they are set. Main thread only (no locking).

#include "kiln/engine/KeyCode.h"
#include "kiln/engine/Touch.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class Input {
public:
    // Mouse buttons 0..6 (Mouse0..Mouse6); other indices throw
    // System::ArgumentOutOfRangeException, as the engine does.
    static constexpr int MouseButtonCount = 7;

    // Keys outside the enumeration read as not pressed.
    static bool GetKey(KeyCode code);
    static bool GetKeyDown(KeyCode code);
    static bool GetKeyUp(KeyCode code);
    static bool anyKey();
    static bool anyKeyDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();

    // With multi-touch off only the first touch is reported.
    static int touchCount();
    // Throws System::ArgumentOutOfRangeException outside 0..touchCount()-1.
    static Touch GetTouch(int index);
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Device tilt in g (x right, y up, z towards the viewer).
    static Vector3 acceleration();
    // Text typed since the previous frame (UTF-8), published by BeginFrame.
    // '\b' is a backspace, '\n' or '\r' a return, as the engine reports them.
    static const std::string& inputString();
    // Wheel movement since the previous frame (y up), published by BeginFrame.
    static Vector2 mouseScrollDelta();

    // Host feed. Keys outside the enumeration throw System::ArgumentOutOfRangeException.
    // Pressing a held key (OS key repeat) is not a new press.
    static void PressKey(KeyCode code);
    static void ReleaseKey(KeyCode code);
    static void PressMouse(int button);
    static void ReleaseMouse(int button);
    static void SetMousePosition(const Vector3& position);
    static void SetTouches(std::vector<Touch> touches);
    static void SetAcceleration(const Vector3& acceleration);
    // Typed text: collected until the next BeginFrame, then readable for that
    // frame. Ill-formed UTF-8 comes out as U+FFFD.
    static void AppendInputString(std::string_view text);
    static void AddMouseScroll(const Vector2& delta);

    // Start of a frame: publishes presses/releases since the last call as Down/Up.
    static void BeginFrame();

    static void ResetForTests();
};

} // namespace KilnEngine
