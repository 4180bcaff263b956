#pragma once
// UIMeshStreams: a UI mesh as parallel vertex streams and a triangle list,
// as VertexHelper builds it and a CanvasRenderer keeps it for drawing.
// Clear empties every stream and keeps the memory.
//
// positions, colors and uv0 hold one entry per vertex. The other streams
// (uv1..uv3, normals, tangents) are either empty, meaning every vertex has
// the default (UIVertex's: zero uvs, normal (0, 0, -1), tangent
// (1, 0, 0, -1)), or hold one entry per vertex: most UI meshes never set
// them, and then they cost nothing.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace KilnEngine {

struct UIMeshStreams {
    static constexpr Vector4 kDefaultUV{0.0f, 0.0f, 0.0f, 0.0f};
    static constexpr Vector3 kDefaultNormal{0.0f, 0.0f, -1.0f};
    static constexpr Vector4 kDefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};

    // The streams every mesh fills first, side by side.
    std::vector<Vector3> positions;
    std::vector<Color32> colors;
    std::vector<Vector4> uv0;
    std::vector<int32_t> indices;
    std::vector<Vector4> uv1;
    std::vector<Vector4> uv2;
    std::vector<Vector4> uv3;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;

    size_t vertexCount() const noexcept { return positions.size(); }

    // Vertex i of an optional stream (its default while the stream is empty).
    template <class T>
    static const T& At(const std::vector<T>& stream, size_t i, const T& fallback) noexcept {
        return stream.empty() ? fallback : stream[i];
    }
    // Zero when a and b are the same bit for bit (so a stored -0 or NaN is
    // kept rather than read as the default); branch-free, to scan streams.
    template <class T>
    static uint32_t Diff(const T& a, const T& b) noexcept {
        static_assert(sizeof(T) % sizeof(uint32_t) == 0);
        constexpr size_t kWords = sizeof(T) / sizeof(uint32_t);
        uint32_t x[kWords], y[kWords];
        std::memcpy(x, &a, sizeof(T));
        std::memcpy(y, &b, sizeof(T));
        uint32_t diff = 0;
        for (size_t i = 0; i < kWords; ++i) diff |= x[i] ^ y[i];
        return diff;
    }
    template <class T>
    static bool Same(const T& a, const T& b) noexcept {
        return Diff(a, b) == 0;
    }

    void Clear() {
        positions.clear();
        colors.clear();
        uv0.clear();
        indices.clear();
        uv1.clear();
        uv2.clear();
        uv3.clear();
        normals.clear();
        tangents.clear();
    }
};

} // namespace KilnEngine
