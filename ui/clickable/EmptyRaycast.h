#pragma once
// UC.Clickable.EmptyRaycast: an invisible rectangle that still catches
// raycasts; its mesh is always empty.

#include "kiln/engine/ui/MaskableGraphic.h"

namespace UC::Clickable {

class EmptyRaycast : public KilnEngine::UI::MaskableGraphic {
public:
    static constexpr const char* TypeName = "UC.Clickable.EmptyRaycast";

protected:
    void OnPopulateMesh(KilnEngine::UI::VertexHelper& vertices) override;
};

} // namespace UC::Clickable
