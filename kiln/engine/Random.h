#pragma once
// Random: the engine's seeded generator (xorshift128), one stream for the
// game, so a test that seeds it sees the same numbers every run. value is
// in [0, 1]; Range(float) in [min, max]; Range(int) in [min, max) (min when
// max <= min). Main thread only; ResetForTests seeds it with 0.

#include <cstdint>

namespace KilnEngine {

class Random {
public:
    struct State {
        uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    };

    static void InitState(int32_t seed) noexcept;
    static State state() noexcept;
    static void set_state(const State& value) noexcept;
    static float value() noexcept;
    static float Range(float minInclusive, float maxInclusive) noexcept;
    static int Range(int minInclusive, int maxExclusive) noexcept;
    static void ResetForTests() noexcept { InitState(0); }

    // A generator of its own (particle systems seed one each).
    class Stream {
    public:
        explicit Stream(uint32_t seed = 0) noexcept { Seed(seed); }
        void Seed(uint32_t seed) noexcept;
        uint32_t Next() noexcept;
        float Value() noexcept; // [0, 1]
        State state;
    };
};

} // namespace KilnEngine
