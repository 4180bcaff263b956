/*
 * Keeps its graphics attached to the EasyMask found on its object or above, searching again on
 * start, enable and reparenting, and letting go on disable and destroy.
 */
#include "ui/mask/EasyMaskable.h"

#include "ui/mask/EasyMask.h"

using namespace KilnEngine;

namespace UC::EasyMask {

// A copy finds its own mask when it starts.
EasyMaskable::EasyMaskable(const EasyMaskable& other) : UIBehaviour(other) {}
EasyMaskable::~EasyMaskable() = default;

Ref<EasyMask> EasyMaskable::attachedMask() const { return m_attachedMask; }

void EasyMaskable::FindMask() {
    const Ref<EasyMask> nearest = GetComponentInParent<EasyMask>();
    // An unchanged mask ends here, so Start after OnEnable doesn't mask the subtree twice.
    if (nearest && nearest == m_attachedMask) return;
    const Ref<EasyMaskable> self(this);
    if (m_attachedMask) m_attachedMask->Dettach(self);
    m_attachedMask = nearest;
    if (nearest) nearest->Attach(self);
}

void EasyMaskable::Leave() {
    if (m_attachedMask) m_attachedMask->Dettach(Ref<EasyMaskable>(this));
    // Clearing the reference makes a second Leave harmless, as when OnDestroy follows OnDisable,
    // and lets the next enable attach afresh.
    m_attachedMask = nullptr;
}

void EasyMaskable::Start() { FindMask(); }
void EasyMaskable::OnEnable() { FindMask(); }
void EasyMaskable::OnTransformParentChanged() { FindMask(); }
void EasyMaskable::OnDisable() { Leave(); }
void EasyMaskable::OnDestroy() { Leave(); }

} // namespace UC::EasyMask
