#pragma once
// UIVertex: one vertex as the UI builds meshes and mesh modifiers see them:
// position, normal, tangent, a colour of four bytes and four texture
// coordinate sets of four floats. Quads run top-left, top-right,
// bottom-right, bottom-left wherever the UI makes them.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"

namespace KilnEngine {

struct UIVertex {
    Vector3 position;
    Vector3 normal{0.0f, 0.0f, -1.0f};
    Vector4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
    Color32 color{255, 255, 255, 255};
    Vector4 uv0;
    Vector4 uv1;
    Vector4 uv2;
    Vector4 uv3;

    // A white vertex at the origin facing the viewer.
    static UIVertex simpleVert() { return UIVertex(); }
};

} // namespace KilnEngine
