#include "app/BootScene.h"

#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"

namespace App {

void RegisterBootScene(BootConfigFields fields) {
    KilnEngine::SceneManager::RegisterScene(kBootSceneName, [fields = std::move(fields)](KilnEngine::Scene&) {
        auto boot = KilnEngine::SceneObject::Create(kBootObjectName);
        // Wakes at once: the boot settings reach the configuration before
        // anything else in the scene wakes.
        boot->AddComponent<BootConfig>(fields);
    });
}

} // namespace App
