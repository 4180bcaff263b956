#pragma once
// CanvasRenderer: what a canvas draws for one UI object: the mesh its
// graphic built (copied in by SetMesh, in the object's local space), the
// materials and texture to draw it with, a colour that multiplies every
// vertex, an alpha of its own, and the clipping a rect mask gave it. The
// canvas draws it with the alpha of the canvas groups above it folded in
// (GetInheritedAlpha).
//
// - SetMesh keeps only the vertex channels the object's canvas passes on
//   (Canvas.additionalShaderChannels): uv1..uv3, normals and tangents are
//   dropped unless enabled.
// - cull: not drawn at all (a rect mask culls what lies wholly outside).
// - Pop materials: drawn again after the object's subtree (a stencil mask
//   undoes its stencil that way).
// - absoluteDepth: its place in its canvas's draw order (-1 until drawn).

#include "kiln/engine/Component.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"
#include "kiln/engine/ui/AdditionalCanvasShaderChannels.h"
#include "kiln/engine/ui/UIMeshStreams.h"

#include <cstdint>
#include <vector>

namespace KilnEngine {

class Canvas;
class Mesh;

class CanvasRenderer : public Component {
public:
    static constexpr const char* TypeName = "KilnEngine.CanvasRenderer";
    static constexpr int MaxMaterials = 8;

    // The mesh as the canvas draws it.
    using DrawMesh = UIMeshStreams;

    CanvasRenderer() = default;
    // A copy draws nothing until its graphic fills it.
    CanvasRenderer(const CanvasRenderer& other) : Component(other), m_CullTransparentMesh(other.m_CullTransparentMesh) {}

    void SetMesh(const Mesh& mesh);
    void SetMesh(const Ref<Mesh>& mesh);
    // Engine internals: a graphic builds its mesh straight into the
    // renderer's streams (a VertexHelper on them), then KeepChannels drops
    // the optional streams the canvas does not pass on (ChannelsOf: those of
    // a canvas, or none) and fills the ones it does.
    UIMeshStreams& meshStreams() noexcept { return m_Mesh; }
    void KeepChannels(AdditionalCanvasShaderChannels channels);
    static AdditionalCanvasShaderChannels ChannelsOf(const Canvas* canvas);
    // Drops the mesh and materials (a disabled graphic).
    void Clear();
    const DrawMesh& mesh() const noexcept { return m_Mesh; }
    bool hasMesh() const noexcept { return !m_Mesh.indices.empty(); }

    int materialCount() const noexcept { return static_cast<int>(m_Materials.size()); }
    // Clamped to 0..MaxMaterials.
    void set_materialCount(int value);
    void SetMaterial(const Ref<Material>& material, int index);
    void SetMaterial(const Ref<Material>& material, const Ref<Texture2D>& texture);
    Ref<Material> GetMaterial(int index = 0) const;
    int popMaterialCount() const noexcept { return static_cast<int>(m_PopMaterials.size()); }
    void set_popMaterialCount(int value);
    void SetPopMaterial(const Ref<Material>& material, int index);
    Ref<Material> GetPopMaterial(int index) const;
    void SetTexture(const Ref<Texture2D>& texture) { m_Texture = texture; }
    Ref<Texture2D> texture() const { return m_Texture; }
    void SetAlphaTexture(const Ref<Texture2D>& texture) { m_AlphaTexture = texture; }

    Color GetColor() const noexcept { return m_Color; }
    void SetColor(const Color& color) noexcept { m_Color = color; }
    float GetAlpha() const noexcept { return m_Color.a; }
    void SetAlpha(float alpha) noexcept { m_Color.a = alpha; }
    // Own alpha times the enabled canvas groups above (to the canvas).
    float GetInheritedAlpha() const;

    bool cull() const noexcept { return m_Cull; }
    void set_cull(bool value) noexcept { m_Cull = value; }
    bool cullTransparentMesh() const noexcept { return m_CullTransparentMesh; }
    void set_cullTransparentMesh(bool value) noexcept { m_CullTransparentMesh = value; }

    // Clip rect in the space of the canvas the object draws in.
    void EnableRectClipping(const Rect& rect);
    void DisableRectClipping();
    bool hasRectClipping() const noexcept { return m_HasClip; }
    Rect clipRect() const noexcept { return m_ClipRect; }
    Vector2 clippingSoftness() const noexcept { return m_Softness; }
    void set_clippingSoftness(const Vector2& value) noexcept { m_Softness = value; }

    int absoluteDepth() const noexcept { return m_Depth; }
    // Set as the canvas batches its draws.
    void SetDepth(int depth) noexcept { m_Depth = depth; }

private:
    // What a graphic's rebuild reads (cull) beside the streams it writes.
    bool m_Cull = false;
    bool m_HasClip = false;
    bool m_CullTransparentMesh = false;
    int m_Depth = -1;
    DrawMesh m_Mesh;
    std::vector<Ref<Material>> m_Materials;
    std::vector<Ref<Material>> m_PopMaterials;
    Ref<Texture2D> m_Texture;
    Ref<Texture2D> m_AlphaTexture;
    Color m_Color = Color::white();
    Rect m_ClipRect;
    Vector2 m_Softness;
};

} // namespace KilnEngine
