#pragma once
// What SceneManager holds per scene, and the engine's internal scene access.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KilnEngine {
class SceneObject;
}

namespace KilnEngine::detail {

struct SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool persistent = false; // the DontDestroyOnLoad scene
    std::vector<std::unique_ptr<SceneObject>> roots;

    SceneData();
    ~SceneData();
};

class Scenes {
public:
    static SceneData* Find(int handle) noexcept;
    static SceneData* Active() noexcept;
    // Where new roots go: the scene a builder is filling, else the active scene.
    static SceneData* CreationTarget() noexcept;
    // The DontDestroyOnLoad scene, made on first use.
    static SceneData* Persistent();
    // Loaded scenes in load order, the DontDestroyOnLoad scene (if any) last.
    static const std::vector<std::unique_ptr<SceneData>>& All() noexcept;

    static bool HasPendingWork() noexcept;
    // End of frame: pending unloads, then the pending load.
    static void ProcessPending();
    // Shutdown: destroys every root of every scene with hooks.
    static void DestroyEverything();
};

} // namespace KilnEngine::detail
