#include "kiln/engine/Kiln.h"

#include "kiln/engine/FrameTimers.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/detail/ObjectRegistry.h"

namespace KilnEngine {

void Kiln::ResetForTests() {
    // Objects first (that stops their routines), then the lists they were on.
    SceneManager::ResetForTests();
    detail::ObjectRegistry::Reset();
    FrameTimers::ResetForTests();
    PlayerLoop::ResetForTests();
    Time::ResetForTests();
}

} // namespace KilnEngine
