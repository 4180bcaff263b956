#pragma once
// SortingGroup: makes the renderers under it sort as one: among other
// renderers the group's sorting layer and order decide, within the group
// the renderers' own. Nested groups sort inside their parent group.

#include "kiln/engine/Behaviour.h"
#include "kiln/engine/render/SortingLayer.h"

namespace KilnEngine::Rendering {

class SortingGroup : public Behaviour, public SortingPlace {
public:
    static constexpr const char* TypeName = "KilnEngine.Rendering.SortingGroup";

    SortingGroup() = default;
    SortingGroup(const SortingGroup& other) = default;
};

} // namespace KilnEngine::Rendering
