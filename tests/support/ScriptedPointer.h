#pragma once
// ScriptedPointer: drives the engine's Input feed as a user would, one
// frame at a time, for tests of the event system and the widgets. It puts
// Input's frame start on the frame loop (as the host does) while it lives.
//
// Mouse: Press(p) moves there, presses button 0 and runs a frame;
// MoveTo(p, frames) moves in equal steps, a frame each; Release() lets go
// and runs a frame; Click and Drag combine them.
// Touches: Down/Move/Up stage a finger's change; Frame() runs one frame
// with every staged finger (Began, Moved, Stationary, Ended as they apply),
// so several fingers can act in the same frame. Tap and TouchDrag are the
// one-finger forms.

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Touch.h"
#include "kiln/engine/math/Vector2.h"

#include <algorithm>
#include <vector>

namespace KilnTests {

class ScriptedPointer {
public:
    explicit ScriptedPointer(KilnEngine::FrameDriver& frames, int button = 0) : m_Frames(frames), m_Button(button) {
        m_Hook = KilnEngine::PlayerLoop::AddEarlyUpdateHook([] { KilnEngine::Input::BeginFrame(); });
    }
    ~ScriptedPointer() { KilnEngine::PlayerLoop::RemoveHook(m_Hook); }
    ScriptedPointer(const ScriptedPointer&) = delete;
    ScriptedPointer& operator=(const ScriptedPointer&) = delete;

    KilnEngine::Vector2 position() const { return m_Position; }
    // The mouse button the mouse calls use (0 left, 1 right, 2 middle).
    void set_button(int button) { m_Button = button; }

    // ---- mouse ----
    void Press(KilnEngine::Vector2 at) {
        SetMouse(at);
        KilnEngine::Input::PressMouse(m_Button);
        Frame();
    }
    void MoveTo(KilnEngine::Vector2 to, int frames = 1) {
        const KilnEngine::Vector2 from = m_Position;
        for (int i = 1; i <= frames; ++i) {
            SetMouse(KilnEngine::Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            Frame();
        }
    }
    void Release() {
        KilnEngine::Input::ReleaseMouse(m_Button);
        Frame();
    }
    void Click(KilnEngine::Vector2 at) {
        Press(at);
        Release();
    }
    void Drag(KilnEngine::Vector2 from, KilnEngine::Vector2 to, int frames) {
        Press(from);
        MoveTo(to, frames);
        Release();
    }
    void Scroll(KilnEngine::Vector2 delta) {
        KilnEngine::Input::AddMouseScroll(delta);
        Frame();
    }

    // ---- touches ----
    void Down(int finger, KilnEngine::Vector2 at) { Stage(finger, at, KilnEngine::TouchPhase::Began); }
    void Move(int finger, KilnEngine::Vector2 to) { Stage(finger, to, KilnEngine::TouchPhase::Moved); }
    void Up(int finger) {
        if (Finger* f = Find(finger)) f->touch.phase = KilnEngine::TouchPhase::Ended;
    }
    void Cancel(int finger) {
        if (Finger* f = Find(finger)) f->touch.phase = KilnEngine::TouchPhase::Canceled;
    }
    void Tap(KilnEngine::Vector2 at, int finger = 0) {
        Down(finger, at);
        Frame();
        Up(finger);
        Frame();
    }
    void TouchDrag(KilnEngine::Vector2 from, KilnEngine::Vector2 to, int frames, int finger = 0) {
        Down(finger, from);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            Move(finger, KilnEngine::Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            Frame();
        }
        Up(finger);
        Frame();
    }

    // One frame with the staged fingers; afterwards ended fingers are gone
    // and the others stand still until moved again.
    void Frame() {
        std::vector<KilnEngine::Touch> touches;
        for (const Finger& f : m_Fingers) touches.push_back(f.touch);
        KilnEngine::Input::SetTouches(std::move(touches));
        m_Frames.Step();
        std::erase_if(m_Fingers, [](const Finger& f) {
            return f.touch.phase == KilnEngine::TouchPhase::Ended || f.touch.phase == KilnEngine::TouchPhase::Canceled;
        });
        for (Finger& f : m_Fingers) {
            f.touch.phase = KilnEngine::TouchPhase::Stationary;
            f.touch.deltaPosition = KilnEngine::Vector2::zero();
        }
        if (m_Fingers.empty()) KilnEngine::Input::SetTouches({});
    }

private:
    struct Finger {
        KilnEngine::Touch touch;
    };

    Finger* Find(int finger) {
        for (Finger& f : m_Fingers)
            if (f.touch.fingerId == finger) return &f;
        return nullptr;
    }
    void Stage(int finger, KilnEngine::Vector2 at, KilnEngine::TouchPhase phase) {
        Finger* f = Find(finger);
        if (!f) {
            m_Fingers.push_back(Finger{});
            f = &m_Fingers.back();
            f->touch.fingerId = finger;
            f->touch.position = at;
            phase = KilnEngine::TouchPhase::Began;
        }
        f->touch.deltaPosition = at - f->touch.position;
        f->touch.position = at;
        if (f->touch.phase != KilnEngine::TouchPhase::Began || phase == KilnEngine::TouchPhase::Began)
            f->touch.phase = phase;
    }
    void SetMouse(KilnEngine::Vector2 at) {
        m_Position = at;
        KilnEngine::Input::SetMousePosition(KilnEngine::Vector3(at.x, at.y, 0.0f));
    }

    KilnEngine::FrameDriver& m_Frames;
    int m_Button;
    KilnEngine::PlayerLoop::HookId m_Hook;
    KilnEngine::Vector2 m_Position;
    std::vector<Finger> m_Fingers;
};

} // namespace KilnTests
