#pragma once
// GraphicAddtiveClip: clips the UI graphic on its object. On first use it
// gives the graphic a copy of its material (CloneMaterial) and from then on
// writes the rectangle into that copy. Without a graphic it does nothing.
// Main thread only.

#include "ui/framework/AdditiveClipBase.h"

#include "kiln/engine/assets/Material.h"

namespace LuaFramework {

class GraphicAddtiveClip : public AdditiveClipBase {
public:
    static constexpr const char* TypeName = "LuaFramework.GraphicAddtiveClip";
    GraphicAddtiveClip() = default;
    // A copy makes its own material copy.
    GraphicAddtiveClip(const GraphicAddtiveClip& other) : AdditiveClipBase(other) {}

    KilnEngine::Ref<KilnEngine::Material> CloneMaterial() const { return m_CloneMaterial; }
    void set_CloneMaterial(const KilnEngine::Ref<KilnEngine::Material>& value) { m_CloneMaterial = value; }

    void SetClip(float x1, float y1, float x2, float y2) override;

private:
    KilnEngine::Ref<KilnEngine::Material> m_CloneMaterial;
};

} // namespace LuaFramework
