#pragma once
// MeshFilter holds the mesh a MeshRenderer on the same object would draw;
// the software screen view does not draw meshes, so MeshRenderer only
// sorts, holds materials and reports bounds.

#include "kiln/engine/Component.h"
#include "kiln/engine/render/Mesh.h"
#include "kiln/engine/render/Renderer.h"

namespace KilnEngine {

class MeshFilter : public Component {
public:
    static constexpr const char* TypeName = "KilnEngine.MeshFilter";

    MeshFilter() = default;
    MeshFilter(const MeshFilter& other) : Component(other), m_Mesh(other.m_Mesh) {}

    Ref<Mesh> sharedMesh() const { return m_Mesh; }
    void set_sharedMesh(const Ref<Mesh>& value) { m_Mesh = value; }
    Ref<Mesh> mesh() const { return m_Mesh; }
    void set_mesh(const Ref<Mesh>& value) { m_Mesh = value; }

private:
    Ref<Mesh> m_Mesh;
};

class MeshRenderer : public Renderer {
public:
    static constexpr const char* TypeName = "KilnEngine.MeshRenderer";
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other) = default;
    // The filter's mesh bounds.
    Bounds localBounds() const override;
};

} // namespace KilnEngine
