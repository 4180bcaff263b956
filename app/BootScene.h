#pragma once
// The boot scene: the first scene the client loads. Its one root object
// "BootConfig" carries the boot component with the boot file's settings, as
// the boot component's serialized fields would be in a packaged game.

#include "foundation/config/BootConfig.h"

namespace App {

constexpr const char* kBootSceneName = "Boot";
constexpr const char* kBootObjectName = "BootConfig";

// Registers the boot scene's builder with the scene manager. The fields were
// read (and checked) from the boot file before.
void RegisterBootScene(BootConfigFields fields);

} // namespace App
