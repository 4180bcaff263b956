/*
 * Counts vibrations, or throws a preset failure instead. All calls share one state object, and
 * each holds its mutex while touching it.
 */
#include "platform/Handheld.h"

#include <mutex>

namespace KilnEngine {

namespace {

struct HandheldState {
    std::mutex lock;
    int vibrations = 0;
    std::exception_ptr failure;
};

HandheldState& State() {
    // Built on first use, which C++ makes thread-safe.
    static HandheldState s_State;
    return s_State;
}

} // namespace

void Handheld::Vibrate() {
    HandheldState& state = State();
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        failure = state.failure;
        if (!failure) ++state.vibrations;
    }
    // Thrown from a local copy after the lock is released, so another thread's SetFailure cannot
    // affect it.
    if (failure) std::rethrow_exception(failure);
}

int Handheld::VibrateCount() {
    HandheldState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.vibrations;
}

void Handheld::SetFailure(std::exception_ptr failure) {
    HandheldState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.failure = std::move(failure);
}

void Handheld::ResetForTests() {
    HandheldState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.vibrations = 0;
    state.failure = nullptr;
}

} // namespace KilnEngine
