/*
 * Hands the switch to Lifecycle, which can reach the private flags.
 */
#include "kiln/engine/Behaviour.h"

#include "kiln/engine/detail/Lifecycle.h"

namespace KilnEngine {

void Behaviour::set_enabled(bool value) { detail::Lifecycle::SetEnabled(this, value); }

} // namespace KilnEngine
