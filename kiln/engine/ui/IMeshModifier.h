#pragma once
// IMeshModifier: a component that rewrites the mesh of the graphic on its
// object whenever that graphic rebuilds (shadows, outlines, gradients).
// Modifiers run in the order of the object's components, each seeing the
// previous one's result.

namespace KilnEngine::UI {

class VertexHelper;

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vertices) = 0;
};

} // namespace KilnEngine::UI
