/*
 * Checks and stores a mesh's vertex streams, triangle indices and bounds. The positions set the
 * vertex count that the other setters check against, so they are filled first. Bounds follow from
 * the positions, and the setters run their checks before they write, so a rejected call leaves the
 * old data in place.
 */
#include "kiln/engine/render/Mesh.h"

#include "kiln/base/Exceptions.h"

#include <string>

namespace KilnEngine {

void Mesh::Clear() {
    m_Positions.clear();
    m_Normals.clear();
    m_Tangents.clear();
    m_Colors.clear();
    for (auto& channel : m_UVs) channel.clear();
    m_Indices.clear();
    m_Bounds = Bounds();
}

const std::vector<Vector4>& Mesh::uv(int channel) const {
    if (channel < 0 || channel >= UVChannels)
        throw System::ArgumentOutOfRangeException("Mesh uv channel " + std::to_string(channel) + " is outside 0..3");
    return m_UVs[static_cast<size_t>(channel)];
}

void Mesh::CheckLength(size_t count, const char* stream) const {
    // Zero values pass for any vertex count, which is how a caller drops an optional stream.
    if (count != 0 && count != m_Positions.size())
        throw System::ArgumentException(std::string("Mesh.") + stream + ": " + std::to_string(count) + " values for " +
                                        std::to_string(m_Positions.size()) + " vertices");
}

void Mesh::SetVertices(std::span<const Vector3> values) {
    m_Positions.assign(values.begin(), values.end());
    // Refreshed here so that bounds() is a plain read that matches the new positions.
    RecalculateBounds();
}

void Mesh::SetNormals(std::span<const Vector3> values) {
    CheckLength(values.size(), "SetNormals");
    m_Normals.assign(values.begin(), values.end());
}

void Mesh::SetTangents(std::span<const Vector4> values) {
    CheckLength(values.size(), "SetTangents");
    m_Tangents.assign(values.begin(), values.end());
}

void Mesh::SetColors(std::span<const Color32> values) {
    CheckLength(values.size(), "SetColors");
    m_Colors.assign(values.begin(), values.end());
}

void Mesh::SetUVs(int channel, std::span<const Vector4> values) {
    if (channel < 0 || channel >= UVChannels)
        throw System::ArgumentOutOfRangeException("Mesh uv channel " + std::to_string(channel) + " is outside 0..3");
    CheckLength(values.size(), "SetUVs");
    m_UVs[static_cast<size_t>(channel)].assign(values.begin(), values.end());
}

void Mesh::SetTriangles(std::span<const int32_t> indices) {
    // An empty list passes and removes all triangles; 7 indices fail, since 7 % 3 = 1.
    if (indices.size() % 3 != 0)
        throw System::ArgumentException("Mesh.SetTriangles: " + std::to_string(indices.size()) +
                                        " indices are not whole triangles");
    // The whole list is checked before the assignment below. With 4 vertices the valid indices are
    // 0..3.
    for (int32_t index : indices)
        if (index < 0 || static_cast<size_t>(index) >= m_Positions.size())
            throw System::ArgumentOutOfRangeException("Mesh.SetTriangles: index " + std::to_string(index) +
                                                      " is outside the " + std::to_string(m_Positions.size()) +
                                                      " vertices");
    m_Indices.assign(indices.begin(), indices.end());
}

void Mesh::RecalculateBounds() {
    if (m_Positions.empty()) {
        m_Bounds = Bounds();
        return;
    }
    // Starting at zero size on the first vertex keeps the origin out of the box: x values 2 and 5
    // span 2..5.
    Bounds box(m_Positions.front(), Vector3::zero());
    for (const Vector3& p : m_Positions) box.Encapsulate(p);
    m_Bounds = box;
}

} // namespace KilnEngine
