/*
 * Polls the engine's mouse and touch state on every call and keeps none of its own.
 */
#include "ui/input/PrimaryPointer.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/Touch.h"

namespace UC::Input {

using KilnEngine::TouchPhase;

namespace {

// True as soon as one current touch has a phase that passes the test; false without touches.
bool AnyTouch(bool (*test)(TouchPhase)) {
    const int count = KilnEngine::Input::touchCount();
    for (int i = 0; i < count; ++i)
        if (test(KilnEngine::Input::GetTouch(i).phase)) return true;
    return false;
}

} // namespace

// Held and Up test opposite phases, so a finger still listed as Ended or Canceled counts as up,
// not held.
bool PrimaryPointer::Held() {
    return KilnEngine::Input::GetMouseButton(0) ||
           AnyTouch([](TouchPhase p) { return p != TouchPhase::Ended && p != TouchPhase::Canceled; });
}

bool PrimaryPointer::Down() {
    return KilnEngine::Input::GetMouseButtonDown(0) || AnyTouch([](TouchPhase p) { return p == TouchPhase::Began; });
}

bool PrimaryPointer::Up() {
    return KilnEngine::Input::GetMouseButtonUp(0) ||
           AnyTouch([](TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; });
}

// With several fingers this is touch 0, which need not be the one that made Down or Up true.
KilnEngine::Vector2 PrimaryPointer::Position() {
    if (KilnEngine::Input::touchCount() > 0) return KilnEngine::Input::GetTouch(0).position;
    const KilnEngine::Vector3 mouse = KilnEngine::Input::mousePosition();
    return {mouse.x, mouse.y};
}

} // namespace UC::Input
