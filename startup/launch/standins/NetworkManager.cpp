/*
 * Writes one fixed log line when the component wakes.
 */
#include "startup/launch/standins/NetworkManager.h"

#include "kiln/engine/Debug.h"

namespace Launch::Standins {

void NetworkManager::Awake() { KilnEngine::Debug::Log(kAwakeLog); }

} // namespace Launch::Standins
