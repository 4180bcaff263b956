/*
 * Holds all input in one State that the host feeds and game code reads. Key edges, typed text and
 * scroll are gathered in the "SinceFrame" members and become readable when BeginFrame moves them
 * over; held keys, pointer, touches and acceleration change at once. Mouse buttons are stored as
 * key codes, so they share the key sets and the press and release rules.
 */
#include "kiln/engine/Input.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Utf.h"

#include <bitset>
#include <cmath>
#include <string>

namespace KilnEngine {

namespace {
using KeySet = std::bitset<KeyCodeLimit>;

struct State {
    KeySet held;
    KeySet pressedSinceFrame;
    KeySet releasedSinceFrame;
    KeySet down;
    KeySet up;
    Vector3 mousePosition;
    std::vector<Touch> touches;
    bool multiTouch = true;
    Vector3 acceleration{0.0f, 0.0f, -1.0f}; // lying flat, screen up
    std::string typedSinceFrame;
    std::string typed;
    Vector2 scrollSinceFrame;
    Vector2 scroll;
};

State& Current() {
    static State state;
    return state;
}

bool InRange(KeyCode code) {
    int value = static_cast<int>(code);
    return value >= 0 && value < KeyCodeLimit;
}

size_t Index(KeyCode code) { return static_cast<size_t>(code); }

// The feeding side throws on a bad code, while the GetKey family tests InRange and answers false.
size_t CheckedIndex(KeyCode code, const char* method) {
    if (!InRange(code)) {
        throw System::ArgumentOutOfRangeException(std::string("Input.") + method + ", unknown key code " +
                                                  std::to_string(static_cast<int>(code)));
    }
    return Index(code);
}

// Maps a button by offset from Mouse0, so button 2 becomes the code Mouse0 + 2; this relies on the
// mouse codes being consecutive.
KeyCode MouseKey(int button, const char* method) {
    if (button < 0 || button >= Input::MouseButtonCount) {
        throw System::ArgumentOutOfRangeException(std::string("Input.") + method + ", invalid mouse button index " +
                                                  std::to_string(button));
    }
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
} // namespace

bool Input::GetKey(KeyCode code) { return InRange(code) && Current().held.test(Index(code)); }
bool Input::GetKeyDown(KeyCode code) { return InRange(code) && Current().down.test(Index(code)); }
bool Input::GetKeyUp(KeyCode code) { return InRange(code) && Current().up.test(Index(code)); }
bool Input::anyKey() { return Current().held.any(); }
bool Input::anyKeyDown() { return Current().down.any(); }

bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button, "GetMouseButton")); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button, "GetMouseButtonDown")); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button, "GetMouseButtonUp")); }
Vector3 Input::mousePosition() { return Current().mousePosition; }

// Turning multi-touch off hides the extra touches without discarding them; turning it on again
// shows whatever is stored.
int Input::touchCount() {
    const State& s = Current();
    if (!s.multiTouch && !s.touches.empty()) return 1;
    return static_cast<int>(s.touches.size());
}

Touch Input::GetTouch(int index) {
    // Checked against touchCount rather than the vector, so with multi-touch off index 1 throws
    // even if two touches are stored.
    if (index < 0 || index >= touchCount()) {
        throw System::ArgumentOutOfRangeException("Input.GetTouch, index " + std::to_string(index) +
                                                  " out of range, touchCount " + std::to_string(touchCount()));
    }
    return Current().touches[static_cast<size_t>(index)];
}

bool Input::multiTouchEnabled() { return Current().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { Current().multiTouch = enabled; }
Vector3 Input::acceleration() { return Current().acceleration; }

// The reference is to live storage that BeginFrame rewrites; copy the string to keep it beyond the
// frame.
const std::string& Input::inputString() { return Current().typed; }
Vector2 Input::mouseScrollDelta() { return Current().scroll; }

void Input::AppendInputString(std::string_view text) {
    // The round trip through UTF-16 replaces ill-formed bytes. Each call is converted on its own,
    // so a multi-byte character must arrive whole in one call.
    Current().typedSinceFrame += System::Text::Utf16ToUtf8(System::Text::Utf8ToUtf16(text));
}

void Input::AddMouseScroll(const Vector2& delta) {
    // One NaN or infinite delta would spoil the sum for the rest of the frame.
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
    Current().scrollSinceFrame += delta;
}

void Input::PressKey(KeyCode code) {
    size_t i = CheckedIndex(code, "PressKey");
    State& s = Current();
    if (s.held.test(i)) return;
    s.held.set(i);
    s.pressedSinceFrame.set(i);
}

void Input::ReleaseKey(KeyCode code) {
    size_t i = CheckedIndex(code, "ReleaseKey");
    State& s = Current();
    // A release without a matching press is ignored, so it raises no Up flag.
    if (!s.held.test(i)) return;
    s.held.reset(i);
    s.releasedSinceFrame.set(i);
}

void Input::PressMouse(int button) { PressKey(MouseKey(button, "PressMouse")); }
void Input::ReleaseMouse(int button) { ReleaseKey(MouseKey(button, "ReleaseMouse")); }
void Input::SetMousePosition(const Vector3& position) { Current().mousePosition = position; }
void Input::SetTouches(std::vector<Touch> touches) { Current().touches = std::move(touches); }
void Input::SetAcceleration(const Vector3& acceleration) { Current().acceleration = acceleration; }

// Down and Up are overwritten, not merged, so each edge lasts one frame. A press, release and
// second press between two calls gives Down and Up both true, with the key still held.
void Input::BeginFrame() {
    State& s = Current();
    s.down = s.pressedSinceFrame;
    s.up = s.releasedSinceFrame;
    s.pressedSinceFrame.reset();
    s.releasedSinceFrame.reset();
    // After the swap the pending buffer holds the previous frame's text, which the clear drops
    // while both strings can keep their capacity.
    s.typed.swap(s.typedSinceFrame);
    s.typedSinceFrame.clear();
    s.scroll = s.scrollSinceFrame;
    s.scrollSinceFrame = Vector2::zero();
}

void Input::ResetForTests() { Current() = State{}; }

} // namespace KilnEngine
