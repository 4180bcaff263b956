#pragma once
// The per-frame lists of running behaviours: waiting for Start, and the
// Update / LateUpdate / FixedUpdate lists. A behaviour is on a list only
// while it runs and only for the hooks its class overrides.
//
// Walks are safe against changes made by the hooks they call: a walk covers
// the entries present when it began; a removed entry leaves a hole that is
// skipped and squeezed out after the walk; an added entry goes to the end and
// waits for the next walk. Steady state allocates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KilnEngine {
class MonoBehaviour;
}

namespace KilnEngine::detail {

class FrameLists {
public:
    // The behaviour started running (after OnEnable's bookkeeping): onto the
    // start list if it never started, else onto its frame lists.
    static void Join(MonoBehaviour* behaviour);
    // It stopped running (or goes away): off every list.
    static void Leave(MonoBehaviour* behaviour) noexcept;
    // Its frame hooks changed while running.
    static void Rejoin(MonoBehaviour* behaviour);

    static void RunStarts();
    static void RunUpdate();
    static void RunLateUpdate();
    static void RunFixedUpdate();

    static size_t Count(int slot) noexcept;
    // A behaviour's position on one list (-1 when not on it).
    static int32_t& IndexOf(MonoBehaviour* behaviour, int slot) noexcept;
    static void Reset() noexcept;
};

} // namespace KilnEngine::detail
