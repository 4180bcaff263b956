#pragma once
// ClipperRegistry: the clippers the canvas update step runs (RectMask2D
// registers itself while enabled). Registering twice keeps one entry;
// Cull runs them in the order they registered. Main thread only.

#include "kiln/engine/ui/IClipper.h"

#include <cstddef>

namespace KilnEngine::UI {

class ClipperRegistry {
public:
    static void Register(IClipper* clipper);
    static void Unregister(IClipper* clipper);
    static void Cull();
    static size_t count() noexcept;
    static void ResetForTests();
};

} // namespace KilnEngine::UI
