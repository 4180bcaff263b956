#pragma once
// StencilMaterial: shared copies of a material with stencil settings (see
// StencilState.h), counted by use. Add gives the copy for (material,
// settings), making it the first time; Remove gives one use back and
// destroys the copy with its last use. A zero stencil writing every colour
// needs no copy: Add gives the material itself.

#include "kiln/engine/Ref.h"
#include "kiln/engine/render/StencilState.h"

namespace KilnEngine {
class Material;
}

namespace KilnEngine::UI {

class StencilMaterial {
public:
    static Ref<Material> Add(const Ref<Material>& baseMaterial, int stencilId, Rendering::StencilOp operation,
                             Rendering::CompareFunction compareFunction, Rendering::ColorWriteMask colorWriteMask,
                             int readMask = 255, int writeMask = 255);
    static void Remove(const Ref<Material>& customMaterial);
    static void ClearAll();
    // Copies alive (tests).
    static int count();
};

} // namespace KilnEngine::UI
