/*
 * Takes bounds from the mesh in the owner's MeshFilter, or default Bounds when owner, filter or
 * mesh is missing.
 */
#include "kiln/engine/render/MeshRenderer.h"

#include "kiln/engine/SceneObject.h"

namespace KilnEngine {

Bounds MeshRenderer::localBounds() const {
    const Ref<MeshFilter> filter = Owner() ? Owner()->GetComponent<MeshFilter>() : Ref<MeshFilter>();
    const Ref<Mesh> mesh = filter ? filter->sharedMesh() : Ref<Mesh>();
    return mesh ? mesh->bounds() : Bounds();
}

} // namespace KilnEngine
