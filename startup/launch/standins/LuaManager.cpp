/*
 * Writes one fixed log line when the component wakes.
 */
#include "startup/launch/standins/LuaManager.h"

#include "kiln/engine/Debug.h"

namespace Launch::Standins {

void LuaManager::Awake() { KilnEngine::Debug::Log(kAwakeLog); }

} // namespace Launch::Standins
