/*
 * Holds the copied mesh, materials and clip state that a canvas needs to draw one UI object. A
 * mesh arrives through SetMesh, which copies every stream and then trims them to what the canvases
 * ask for, or is built straight into the streams and trimmed by a KeepChannels call. After either
 * path each kept vertex stream has one entry per position.
 */
#include "kiln/engine/ui/CanvasRenderer.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/render/Mesh.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasGroup.h"

namespace KilnEngine {

namespace {

// An optional stream the canvas passes on is drawn with one entry per vertex.
template <class T>
void Keep(bool keep, std::vector<T>& stream, size_t count, const T& fallback) {
    // A stream of the wrong length is replaced whole, not padded: 3 colours for 4 vertices become
    // 4 fallback colours.
    if (!keep)
        stream.clear();
    else if (stream.size() != count)
        stream.assign(count, fallback);
}

} // namespace

void CanvasRenderer::SetMesh(const Ref<Mesh>& mesh) {
    // A null mesh empties the geometry only; materials, texture and colour stay as they were.
    if (const Mesh* source = mesh.TryGet())
        SetMesh(*source);
    else
        m_Mesh.Clear();
}

AdditionalCanvasShaderChannels CanvasRenderer::ChannelsOf(const Canvas* canvas) {
    if (!canvas) return AdditionalCanvasShaderChannels::None;
    // The channels of the root and of the nearest canvas are joined, so a nested canvas can add
    // channels but can't switch off those of its root.
    return canvas->RawRoot()->additionalShaderChannels() | canvas->additionalShaderChannels();
}

void CanvasRenderer::SetMesh(const Mesh& mesh) {
    m_Mesh.positions.assign(mesh.vertices().begin(), mesh.vertices().end());
    m_Mesh.colors.assign(mesh.colors32().begin(), mesh.colors32().end());
    m_Mesh.uv0.assign(mesh.uv(0).begin(), mesh.uv(0).end());
    m_Mesh.uv1.assign(mesh.uv(1).begin(), mesh.uv(1).end());
    m_Mesh.uv2.assign(mesh.uv(2).begin(), mesh.uv(2).end());
    m_Mesh.uv3.assign(mesh.uv(3).begin(), mesh.uv(3).end());
    m_Mesh.normals.assign(mesh.normals().begin(), mesh.normals().end());
    m_Mesh.tangents.assign(mesh.tangents().begin(), mesh.tangents().end());
    m_Mesh.indices.assign(mesh.triangles().begin(), mesh.triangles().end());
    // A mesh without colours or uvs draws white with uv 0.
    const size_t count = m_Mesh.positions.size();
    Keep(true, m_Mesh.colors, count, Color32(255, 255, 255, 255));
    Keep(true, m_Mesh.uv0, count, UIMeshStreams::kDefaultUV);
    // Runs after the positions are copied, because their count sets the length of the filled
    // streams.
    KeepChannels(ChannelsOf(Canvas::RawNearest(Owner())));
}

void CanvasRenderer::KeepChannels(AdditionalCanvasShaderChannels channels) {
    using C = AdditionalCanvasShaderChannels;
    using S = UIMeshStreams;
    const size_t count = m_Mesh.positions.size();
    // Asking for a channel the mesh lacks still gives a full stream of defaults, so an index valid
    // for positions is valid here too.
    Keep(HasChannel(channels, C::TexCoord1), m_Mesh.uv1, count, S::kDefaultUV);
    Keep(HasChannel(channels, C::TexCoord2), m_Mesh.uv2, count, S::kDefaultUV);
    Keep(HasChannel(channels, C::TexCoord3), m_Mesh.uv3, count, S::kDefaultUV);
    Keep(HasChannel(channels, C::Normal), m_Mesh.normals, count, S::kDefaultNormal);
    Keep(HasChannel(channels, C::Tangent), m_Mesh.tangents, count, S::kDefaultTangent);
}

void CanvasRenderer::Clear() {
    m_Mesh.Clear();
    m_Materials.clear();
    m_PopMaterials.clear();
    m_Texture = nullptr;
    // Back to the value that means not drawn yet; a stale depth would still claim a place in the
    // draw order.
    m_Depth = -1;
}

void CanvasRenderer::set_materialCount(int value) {
    // Growing adds null materials and shrinking releases those past the end; 20 becomes 8 and -3
    // becomes 0.
    m_Materials.resize(static_cast<size_t>(Mathf::Clamp(value, 0, MaxMaterials)));
}

void CanvasRenderer::SetMaterial(const Ref<Material>& material, int index) {
    if (index < 0 || index >= MaxMaterials) return;
    // Setting index 2 on an empty list makes the count 3, with null materials at 0 and 1.
    if (static_cast<size_t>(index) >= m_Materials.size()) m_Materials.resize(static_cast<size_t>(index) + 1);
    m_Materials[static_cast<size_t>(index)] = material;
}

void CanvasRenderer::SetMaterial(const Ref<Material>& material, const Ref<Texture2D>& texture) {
    // Cuts the list to one entry, so materials from an earlier multi-material setup aren't left
    // behind.
    set_materialCount(1);
    SetMaterial(material, 0);
    SetTexture(texture);
}

Ref<Material> CanvasRenderer::GetMaterial(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size()) return {};
    return m_Materials[static_cast<size_t>(index)];
}

void CanvasRenderer::set_popMaterialCount(int value) {
    m_PopMaterials.resize(static_cast<size_t>(Mathf::Clamp(value, 0, MaxMaterials)));
}

void CanvasRenderer::SetPopMaterial(const Ref<Material>& material, int index) {
    if (index < 0 || index >= MaxMaterials) return;
    if (static_cast<size_t>(index) >= m_PopMaterials.size()) m_PopMaterials.resize(static_cast<size_t>(index) + 1);
    m_PopMaterials[static_cast<size_t>(index)] = material;
}

Ref<Material> CanvasRenderer::GetPopMaterial(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_PopMaterials.size()) return {};
    return m_PopMaterials[static_cast<size_t>(index)];
}

float CanvasRenderer::GetInheritedAlpha() const { return m_Color.a * CanvasGroup::CombinedAlpha(Owner()); }

void CanvasRenderer::EnableRectClipping(const Rect& rect) {
    m_ClipRect = rect;
    m_HasClip = true;
}

// The rect itself is kept, so clipRect still returns the last one; check hasRectClipping before
// using it.
void CanvasRenderer::DisableRectClipping() { m_HasClip = false; }

} // namespace KilnEngine
