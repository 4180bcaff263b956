#pragma once
// KilnEngine::Handheld: the engine's handheld-device services; here the
// default vibration. The stand-in counts vibrations and can be told to fail
// (what a device's vibrator does without the permission), so callers'
// guards can be tested. Any thread.

#include <exception>

namespace KilnEngine {

class Handheld {
public:
    // One vibration of the platform's default length; throws the failure set
    // with SetFailure.
    static void Vibrate();

    // Vibrations that ran (failed ones not counted).
    static int VibrateCount();
    // Every later Vibrate throws this (null: vibrate again).
    static void SetFailure(std::exception_ptr failure);
    static void ResetForTests();
};

} // namespace KilnEngine
