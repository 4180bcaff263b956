#include "app/BootScene.h"

#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"

namespace App {

void RegisterBootScene(nlohmann::ordered_json settings) {
    KilnEngine::SceneManager::RegisterScene(kBootSceneName, [settings = std::move(settings)](KilnEngine::Scene&) {
        auto boot = KilnEngine::SceneObject::Create(kBootObjectName);
        boot->AddComponent<BootSettings>()->set_settings(settings);
    });
}

} // namespace App
