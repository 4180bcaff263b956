#pragma once
// The active render pipeline's settings asset (GraphicsSettings) and the
// part of it the client touches: whether it renders in high dynamic range.
// Headless: the switch is kept and read. None is active by default.

#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <string>
#include <utility>

namespace KilnEngine::Rendering {

class RenderPipelineAsset : public Object {
public:
    static constexpr const char* TypeName = "KilnEngine.Rendering.RenderPipelineAsset";

    explicit RenderPipelineAsset(std::string name = {}) { set_name(std::move(name)); }
    std::string GetTypeName() const override { return TypeName; }

    bool supportsHDR() const noexcept { return m_SupportsHDR; }
    void set_supportsHDR(bool value) noexcept { m_SupportsHDR = value; }

private:
    bool m_SupportsHDR = true;
};

class GraphicsSettings {
public:
    static Ref<RenderPipelineAsset> renderPipelineAsset() { return s_Pipeline; }
    static void set_renderPipelineAsset(const Ref<RenderPipelineAsset>& value) { s_Pipeline = value; }
    static void ResetForTests() { s_Pipeline = {}; }

private:
    static inline Ref<RenderPipelineAsset> s_Pipeline;
};

} // namespace KilnEngine::Rendering
