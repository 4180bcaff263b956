/*
 * Resets the engine's subsystems one after another, in an order that matters where one still
 * refers to another.
 */
#include "kiln/engine/Kiln.h"

#include "kiln/engine/render/LayerMask.h"
#include "kiln/engine/FrameTimers.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/QualitySettings.h"
#include "kiln/engine/Random.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/audio/AudioListener.h"
#include "kiln/engine/audio/AudioProbe.h"
#include "kiln/engine/detail/ObjectRegistry.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/Physics2DEventRayQuery.h"

namespace KilnEngine {

void Kiln::ResetForTests() {
    // Objects first (that stops their routines), then the lists they were on.
    SceneManager::ResetForTests();
    detail::ObjectRegistry::Reset();
    // Runs before the player loop reset because it removes its own hook by id and then forgets
    // that id; the next scheduled timer registers a new one.
    FrameTimers::ResetForTests();
    PlayerLoop::ResetForTests();
    Time::ResetForTests();
    Physics2D::ResetForTests();
    // Follows the physics reset so the ray query is in place again for the next test.
    Physics2DEventRayQuery::Install();
    LayerMask::ResetForTests();
    AudioListener::ResetForTests();
    AudioProbe::Clear();
    QualitySettings::ResetForTests();
    Random::ResetForTests();
}

} // namespace KilnEngine
