#pragma once
// Navigation: how a selectable would pass selection on with keys or a pad.
// Kept as data only: this client has no key navigation; mode None also
// keeps a pointer press from selecting the control.

#include "kiln/engine/Ref.h"

namespace KilnEngine::UI {

class Selectable;

struct Navigation {
    enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };

    Mode mode = Mode::Automatic;
    bool wrapAround = false;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;

    static Navigation defaultNavigation() { return Navigation{}; }
};

} // namespace KilnEngine::UI
