#pragma once
// The boot scene: the first scene the client loads. Its one root object
// "BootConfig" carries the boot settings read from the boot file, as the
// boot component's serialized fields would be in a packaged game.

#include "kiln/engine/MonoBehaviour.h"

#include <nlohmann/json.hpp>

namespace App {

constexpr const char* kBootSceneName = "Boot";
constexpr const char* kBootObjectName = "BootConfig";

// Holds the boot file's JSON object until the boot component reads it.
class BootSettings : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "App.BootSettings";

    const nlohmann::ordered_json& settings() const { return m_Settings; }
    void set_settings(nlohmann::ordered_json value) { m_Settings = std::move(value); }

private:
    nlohmann::ordered_json m_Settings = nlohmann::ordered_json::object();
};

// Registers the boot scene's builder with the scene manager.
void RegisterBootScene(nlohmann::ordered_json settings);

} // namespace App
