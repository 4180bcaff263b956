/*
 * Answers each query by looking the stored handle up afresh in detail::Scenes, so a Scene never
 * holds a pointer that unloading could leave dangling.
 */
#include "kiln/engine/Scene.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/detail/SceneData.h"

namespace KilnEngine {

using detail::SceneData;

bool Scene::IsValid() const noexcept { return detail::Scenes::Find(m_Handle) != nullptr; }
bool Scene::isLoaded() const noexcept { return IsValid(); }

std::string Scene::name() const {
    const SceneData* scene = detail::Scenes::Find(m_Handle);
    return scene ? scene->name : std::string();
}

int Scene::buildIndex() const noexcept {
    const SceneData* scene = detail::Scenes::Find(m_Handle);
    // The initial scene has -1 too, so only IsValid tells a stale handle apart.
    return scene ? scene->buildIndex : -1;
}

size_t Scene::rootCount() const noexcept {
    const SceneData* scene = detail::Scenes::Find(m_Handle);
    return scene ? scene->roots.size() : 0;
}

void Scene::GetRootGameObjects(std::vector<Ref<SceneObject>>& out) const {
    // Cleared before the lookup, so a stale handle gives an empty list instead of the caller's old
    // contents.
    out.clear();
    const SceneData* scene = detail::Scenes::Find(m_Handle);
    if (!scene) return;
    for (const auto& root : scene->roots) out.push_back(Ref<SceneObject>::FromHandle(root->HandleBlock(), root.get()));
}

std::vector<Ref<SceneObject>> Scene::GetRootGameObjects() const {
    std::vector<Ref<SceneObject>> out;
    GetRootGameObjects(out);
    return out;
}

} // namespace KilnEngine
