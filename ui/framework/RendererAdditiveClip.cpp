/*
 * The first SetClip that finds a renderer copies its shared materials; every later call writes the
 * rectangle into the copies and makes sure the renderer holds them.
 */
#include "ui/framework/RendererAdditiveClip.h"

#include "kiln/engine/SceneObject.h"

namespace LuaFramework {

using namespace KilnEngine;

void RendererAdditiveClip::SetClip(float x1, float y1, float x2, float y2) {
    // A renderer given through set_Renderer skips this block, so the list is then whatever
    // set_CloneMaterials supplied.
    if (!m_Renderer) {
        m_Renderer = GetComponent<KilnEngine::Renderer>();
        if (!m_Renderer) return;
        const Materials shared = m_Renderer->sharedMaterials();
        // Sized up front so that each copy keeps the slot index of its source.
        m_CloneMaterials.assign(shared.size(), {});
        for (size_t i = 0; i < shared.size(); ++i)
            if (const Material* source = shared[i].TryGet()) m_CloneMaterials[i] = Object::Create<Material>(*source);
    }
    for (const Ref<Material>& copy : m_CloneMaterials)
        if (Material* material = copy.TryGet()) WriteClip(*material, x1, y1, x2, y2);
    // Assigning the same list again would only copy it.
    if (!m_Renderer->HoldsMaterials(m_CloneMaterials)) m_Renderer->set_materials(m_CloneMaterials);
}

} // namespace LuaFramework
