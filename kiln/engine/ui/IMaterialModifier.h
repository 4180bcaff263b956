#pragma once
// IMaterialModifier: a component that gives the graphic on its object a
// different material to draw with (a stencil mask, a clip-aware copy).
// Modifiers chain in component order, starting from the graphic's material.

#include "kiln/engine/Ref.h"

namespace KilnEngine {
class Material;
}

namespace KilnEngine::UI {

class IMaterialModifier {
public:
    virtual ~IMaterialModifier() = default;
    virtual Ref<Material> GetModifiedMaterial(const Ref<Material>& baseMaterial) = 0;
};

} // namespace KilnEngine::UI
