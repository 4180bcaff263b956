#pragma once
// Scene: a value naming one scene that SceneManager holds. Copies name the
// same scene; once the scene is unloaded every copy reads as invalid, not
// loaded, with an empty name and no roots.

#include "kiln/engine/Ref.h"

#include <cstddef>
#include <string>
#include <vector>

namespace KilnEngine {

class SceneObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class Scene {
public:
    Scene() noexcept = default;
    explicit Scene(int handle) noexcept : m_Handle(handle) {}

    // 0 for the default-constructed Scene; never reused.
    int handle() const noexcept { return m_Handle; }
    // Names a scene that is still held (loaded, or being built).
    bool IsValid() const noexcept;
    bool isLoaded() const noexcept;
    std::string name() const;
    // Index in registration order of its builder, -1 for the initial scene
    // and the DontDestroyOnLoad scene.
    int buildIndex() const noexcept;
    size_t rootCount() const noexcept;
    // Roots in order; `out` is cleared first and keeps its capacity.
    void GetRootGameObjects(std::vector<Ref<SceneObject>>& out) const;
    std::vector<Ref<SceneObject>> GetRootGameObjects() const;

    friend bool operator==(const Scene& a, const Scene& b) noexcept { return a.m_Handle == b.m_Handle; }

private:
    int m_Handle = 0;
};

} // namespace KilnEngine
