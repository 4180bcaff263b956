#pragma once
// BaseMeshEffect: the base of components that rewrite the mesh of the
// graphic on their object (IMeshModifier). Switching the effect on or off,
// and any change of its settings, rebuilds that graphic's mesh.

#include "kiln/engine/ui/IMeshModifier.h"
#include "kiln/engine/ui/UIBehaviour.h"

namespace KilnEngine::UI {

class Graphic;

class BaseMeshEffect : public EventSystems::UIBehaviour, public IMeshModifier {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.BaseMeshEffect";

    Ref<Graphic> graphic() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

protected:
    BaseMeshEffect() = default;
    BaseMeshEffect(const BaseMeshEffect& other) = default;

    // Marks the graphic's vertices dirty.
    void Refresh();
};

} // namespace KilnEngine::UI
