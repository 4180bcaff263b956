#pragma once
// Stepping frames for work that finishes on real threads (sockets, pool
// workers): a short real pause between frames, at most a budget of frames,
// so a test waits only as long as the work takes and never hangs.

#include "kiln/engine/FrameDriver.h"

#include <chrono>
#include <functional>
#include <thread>

namespace KilnTests {

inline constexpr std::chrono::milliseconds kRealFramePause{1};

// Steps until `done` holds or `budget` frames passed; whether it holds.
inline bool StepFramesUntil(KilnEngine::FrameDriver& frames, const std::function<bool()>& done, int budget,
                            std::chrono::milliseconds pause = kRealFramePause) {
    for (int i = 0; i < budget; ++i) {
        if (done()) return true;
        frames.Step();
        std::this_thread::sleep_for(pause);
    }
    return done();
}

} // namespace KilnTests
