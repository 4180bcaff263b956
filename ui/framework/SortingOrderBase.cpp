/*
 * Offsets a component's sorting order from that of a canvas. The base class picks the canvas and
 * the moments to refresh; a subclass reads its own order in Initialize and applies the sum in
 * Refresh, as CanvasSortingOrderForNewbie does for the canvas on its object.
 */
#include "ui/framework/SortingOrderBase.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"

namespace LuaFramework {

using namespace KilnEngine;

int32_t SortingOrderBase::GetOriginOrder() {
    Initialize();
    return m_ThisOrder;
}

void SortingOrderBase::ForceRefresh(int32_t baseOrder) {
    // With FindParentCanvas set, baseOrder is ignored and the order of the canvas found is used;
    // if there is none, nothing changes.
    if (FindParentCanvas) AutoRefreshLayer();
    else Refresh(baseOrder);
}

Ref<Canvas> SortingOrderBase::GetRootCanvas() const {
    // Starting at the parent keeps a canvas on this very object from being taken as its own base.
    const Ref<Transform> parent = transform()->parent();
    const Ref<Canvas> nearest = parent ? parent->gameObject()->GetComponentInParent<Canvas>(true)
                                       : gameObject()->GetComponentInParent<Canvas>(true);
    if (!nearest) return {};
    if (FindParentCanvas || nearest->isRootCanvas()) return nearest;
    return nearest->rootCanvas();
}

void SortingOrderBase::AutoRefreshLayer() {
    if (const Ref<Canvas> root = GetRootCanvas()) Refresh(root->sortingOrder());
}

void SortingOrderBase::Start() {
    if (EnableAutoRefresh) AutoRefreshLayer();
}

void SortingOrderBase::OnTransformParentChanged() {
    UIBehaviour::OnTransformParentChanged();
    if (EnableAutoRefresh) AutoRefreshLayer();
}

void CanvasSortingOrderForNewbie::Initialize() {
    if (m_Initialized) return;
    m_Initialized = true;
    m_ThisCanvas = GetComponent<Canvas>();
    // Read once, before Refresh writes to the canvas: an own order of 3 under a root at 10 gives
    // 13, and the next refresh gives 13 again rather than 23.
    if (m_ThisCanvas) m_ThisOrder = m_ThisCanvas->sortingOrder();
}

void CanvasSortingOrderForNewbie::Refresh(int32_t baseOrder) {
    Initialize();
    if (m_ThisCanvas) m_ThisCanvas->set_sortingOrder(baseOrder + m_ThisOrder);
}

} // namespace LuaFramework
