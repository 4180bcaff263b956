#pragma once
// VertexHelper: where a graphic builds its mesh (OnPopulateMesh) and mesh
// modifiers rewrite it, then FillMesh hands it to a Mesh. It keeps vertex
// streams and a triangle list; Clear keeps their memory, so a graphic that
// rebuilds allocates nothing once warm.
//
// The triangle stream (GetUIVertexStream) lists three vertices per triangle
// in index order, six per quad; AddUIVertexTriangleStream takes such a
// stream back. A quad added with AddUIVertexQuad becomes triangles
// (0, 1, 2) and (2, 3, 0) of its corners in the order given.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"
#include "kiln/engine/ui/UIMeshStreams.h"
#include "kiln/engine/ui/UIVertex.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace KilnEngine {
class Mesh;
}

namespace KilnEngine::UI {

class VertexHelper {
public:
    VertexHelper();
    // Starts from the mesh's streams and triangles.
    explicit VertexHelper(const Mesh& mesh);
    // Engine internals: builds straight into `target` (emptied first), which
    // must outlive the helper; a graphic builds into its canvas renderer.
    explicit VertexHelper(UIMeshStreams& target);
    // A copy owns its streams; assigning copies the contents.
    VertexHelper(const VertexHelper& other);
    ~VertexHelper();
    VertexHelper& operator=(const VertexHelper& other);

    void Clear();
    void Dispose() { Clear(); }
    int currentVertCount() const noexcept { return static_cast<int>(m_Out->positions.size()); }
    int currentIndexCount() const noexcept { return static_cast<int>(m_Out->indices.size()); }

    // Index 0..currentVertCount-1, else System::ArgumentOutOfRangeException.
    void PopulateUIVertex(UIVertex& vertex, int index) const;
    void SetUIVertex(const UIVertex& vertex, int index);

    void AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                 const Vector4& uv2, const Vector4& uv3, const Vector3& normal, const Vector4& tangent);
    void AddVert(const Vector3& position, const Color32& color, const Vector4& uv0, const Vector4& uv1,
                 const Vector3& normal, const Vector4& tangent);
    void AddVert(const Vector3& position, const Color32& color, const Vector4& uv0);
    void AddVert(const UIVertex& vertex);
    // Indices must name added vertices (System::ArgumentOutOfRangeException).
    void AddTriangle(int index0, int index1, int index2);
    // Four vertices as two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(std::span<const UIVertex> quad);
    // Engine internals: AddUIVertexQuad for each run of four vertices (a
    // partial run at the end is dropped), every position scaled by `scale`
    // and then moved by `offset` in x and y.
    void AddQuads(std::span<const UIVertex> quads, float scale, const Vector2& offset);
    void AddUIVertexStream(std::span<const UIVertex> vertices, std::span<const int32_t> indices);
    // Three vertices per triangle.
    void AddUIVertexTriangleStream(std::span<const UIVertex> stream);
    // The triangles as a stream of three vertices each (replaces `stream`'s contents).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    // Writes every stream and the triangles into the mesh.
    void FillMesh(Mesh& mesh) const;

    // The streams as built (the canvas renderer and tests read them); the
    // optional ones may be empty (UIMeshStreams.h).
    const UIMeshStreams& streams() const noexcept { return *m_Out; }
    // Engine internals: the streams to rewrite in place (a colour effect
    // repaints vertices without copying them); lengths must stay as they are.
    UIMeshStreams& streamsForWrite() noexcept { return *m_Out; }

private:
    // Empty while the helper builds into someone else's streams.
    std::unique_ptr<UIMeshStreams> m_Own;
    UIMeshStreams* m_Out;
};

} // namespace KilnEngine::UI
