#pragma once
// RendererAdditiveClip: clips the renderer on its object. On first use it
// takes the renderer and copies each of its shared materials
// (CloneMaterials; empty slots stay empty); each rectangle goes into every
// copy and the copies are the renderer's materials. Without a renderer it
// does nothing. Main thread only.

#include "ui/framework/AdditiveClipBase.h"

#include "kiln/engine/assets/Material.h"
#include "kiln/engine/render/Renderer.h"

#include <vector>

namespace LuaFramework {

class RendererAdditiveClip : public AdditiveClipBase {
public:
    static constexpr const char* TypeName = "LuaFramework.RendererAdditiveClip";
    using Materials = std::vector<KilnEngine::Ref<KilnEngine::Material>>;
    RendererAdditiveClip() = default;
    // A copy takes its own renderer and makes its own copies.
    RendererAdditiveClip(const RendererAdditiveClip& other) : AdditiveClipBase(other) {}

    const Materials& CloneMaterials() const noexcept { return m_CloneMaterials; }
    void set_CloneMaterials(Materials value) { m_CloneMaterials = std::move(value); }
    KilnEngine::Ref<KilnEngine::Renderer> Renderer() const { return m_Renderer; }
    void set_Renderer(const KilnEngine::Ref<KilnEngine::Renderer>& value) { m_Renderer = value; }

    void SetClip(float x1, float y1, float x2, float y2) override;

private:
    Materials m_CloneMaterials;
    KilnEngine::Ref<KilnEngine::Renderer> m_Renderer;
};

} // namespace LuaFramework
