#pragma once
// Mesh: vertex streams and triangles, as the UI fills them for canvas
// renderers (VertexHelper::FillMesh) and renderers draw them. Streams other
// than positions are either empty or as long as the positions. Clear keeps
// the memory for the next fill.

#include "kiln/engine/Object.h"
#include "kiln/engine/math/Bounds.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace KilnEngine {

class Mesh : public Object {
public:
    static constexpr int UVChannels = 4;

    Mesh() : Object("Mesh") {}
    std::string GetTypeName() const override { return "KilnEngine.Mesh"; }

    void Clear();
    int vertexCount() const noexcept { return static_cast<int>(m_Positions.size()); }

    const std::vector<Vector3>& vertices() const noexcept { return m_Positions; }
    const std::vector<Vector3>& normals() const noexcept { return m_Normals; }
    const std::vector<Vector4>& tangents() const noexcept { return m_Tangents; }
    const std::vector<Color32>& colors32() const noexcept { return m_Colors; }
    // Channel 0..3, System::ArgumentOutOfRangeException outside.
    const std::vector<Vector4>& uv(int channel) const;
    const std::vector<int32_t>& triangles() const noexcept { return m_Indices; }
    Bounds bounds() const noexcept { return m_Bounds; }

    // Each replaces one stream; every stream but the positions must be empty
    // or match them in length (System::ArgumentException).
    void SetVertices(std::span<const Vector3> values);
    void SetNormals(std::span<const Vector3> values);
    void SetTangents(std::span<const Vector4> values);
    void SetColors(std::span<const Color32> values);
    void SetUVs(int channel, std::span<const Vector4> values);
    // Indices must name existing vertices and come in threes.
    void SetTriangles(std::span<const int32_t> indices);
    void RecalculateBounds();

private:
    void CheckLength(size_t count, const char* stream) const;

    std::vector<Vector3> m_Positions;
    std::vector<Vector3> m_Normals;
    std::vector<Vector4> m_Tangents;
    std::vector<Color32> m_Colors;
    std::array<std::vector<Vector4>, UVChannels> m_UVs;
    std::vector<int32_t> m_Indices;
    Bounds m_Bounds;
};

} // namespace KilnEngine
