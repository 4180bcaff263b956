/*
 * Produces repeatable random numbers from four words of state; the static functions draw from one
 * shared Stream, so each draw shifts the results of later ones.
 */
#include "kiln/engine/Random.h"

namespace KilnEngine {

namespace {

Random::Stream& Shared() {
    static Random::Stream stream;
    return stream;
}

} // namespace

void Random::Stream::Seed(uint32_t seed) noexcept {
    // The seeding of the engine's generator: each word from the last by a Knuth step.
    state.s0 = seed;
    // The added 1 keeps seed 0 from giving an all-zero state, which Next could never leave.
    state.s1 = state.s0 * 1812433253u + 1u;
    state.s2 = state.s1 * 1812433253u + 1u;
    state.s3 = state.s2 * 1812433253u + 1u;
}

uint32_t Random::Stream::Next() noexcept {
    uint32_t t = state.s0 ^ (state.s0 << 11);
    state.s0 = state.s1;
    state.s1 = state.s2;
    state.s2 = state.s3;
    state.s3 = state.s3 ^ (state.s3 >> 19) ^ t ^ (t >> 8);
    return state.s3;
}

// The low 23 bits give 0 to 8388607, and dividing by 8388607 makes exactly 1 reachable.
float Random::Stream::Value() noexcept { return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFF); }

void Random::InitState(int32_t seed) noexcept { Shared().Seed(static_cast<uint32_t>(seed)); }
Random::State Random::state() noexcept { return Shared().state; }
void Random::set_state(const State& value) noexcept { Shared().state = value; }
float Random::value() noexcept { return Shared().Value(); }

float Random::Range(float minInclusive, float maxInclusive) noexcept {
    const float t = value();
    return minInclusive + (maxInclusive - minInclusive) * t;
}

int Random::Range(int minInclusive, int maxExclusive) noexcept {
    // An empty range returns without drawing, so the stream does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracting in 64 bits avoids overflow: the widest range gives 4294967295, which still fits.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + Shared().Next() % span);
}

} // namespace KilnEngine
