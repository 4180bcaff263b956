/*
 * Funnels enabling, disabling and animated property changes into Refresh, which marks the Graphic
 * on the same object dirty. Without an owner or a Graphic, nothing happens.
 */
#include "kiln/engine/ui/BaseMeshEffect.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Graphic.h"

namespace KilnEngine::UI {

Ref<Graphic> BaseMeshEffect::graphic() const { return Owner() ? Owner()->GetComponent<Graphic>() : Ref<Graphic>(); }

void BaseMeshEffect::Refresh() {
    if (const Ref<Graphic> target = graphic()) target->SetVerticesDirty();
}

void BaseMeshEffect::OnEnable() { Refresh(); }
void BaseMeshEffect::OnDisable() { Refresh(); }
void BaseMeshEffect::OnDidApplyAnimationProperties() { Refresh(); }

} // namespace KilnEngine::UI
