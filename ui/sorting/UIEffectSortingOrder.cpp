/*
 * Rewrites the orders of a group of renderers whenever the canvas above them changes its order.
 * Awake collects the renderers, records each one's own order in mRegionRenderQ and then subscribes
 * to the nearest canvas. That canvas's event, a new parent or a changed setting leads to
 * UpdateSortingOrder, which computes the orders afresh from the recorded values. Recording has to
 * come before the first write, because the write replaces the value on the renderer.
 */
#include "ui/sorting/UIEffectSortingOrder.h"

#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/ComponentSerialization.h"

#include <algorithm>

using namespace KilnEngine;

namespace GameKits {

namespace {
std::vector<Ref<Renderer>>& RendererScratch() {
    static auto* s_List = new std::vector<Ref<Renderer>>();
    return *s_List;
}
} // namespace

// Subscribing and unsubscribing both build their delegate here, so both name the same object and
// method, which -= relies on to find what += added.
System::Action<Ref<UICanvas>> UIEffectSortingOrder::Handler() {
    return System::Action<Ref<UICanvas>>::FromMethod(this, &UIEffectSortingOrder::OnCanvasOrderChanged);
}

void UIEffectSortingOrder::Awake() {
    RefreshRenderers();
    CheckParentCanvas();
}

void UIEffectSortingOrder::OnTransformParentChanged() { CheckParentCanvas(); }

void UIEffectSortingOrder::OnDestroy() {
    // The canvas outlives this component: leave no handler pointing here.
    if (mParentCanvas) mParentCanvas->OnSortingOrderChanged -= Handler();
    mParentCanvas = nullptr;
}

void UIEffectSortingOrder::OnCanvasOrderChanged(Ref<UICanvas>) { UpdateSortingOrder(); }

void UIEffectSortingOrder::CheckParentCanvas() {
    const Ref<UICanvas> nearest = GetComponentInParent<UICanvas>(true);
    // Removed before the new canvas is subscribed, so a canvas that stays the nearest does not end
    // up with two handlers.
    if (mParentCanvas) mParentCanvas->OnSortingOrderChanged -= Handler();
    mParentCanvas = nearest;
    if (mParentCanvas) mParentCanvas->OnSortingOrderChanged += Handler();
    UpdateSortingOrder();
}

void UIEffectSortingOrder::RefreshRenderers() {
    if (m_isInit) return;
    // Set even when the search finds nothing, so the search is not repeated on later updates.
    m_isInit = true;
    GetComponentsInChildren<Renderer>(true, mRenderers);
    if (mRenderers.empty()) return;
    mRegionRenderQ.clear();
    for (const RendererKey& renderer : mRenderers) {
        renderer->set_sortingLayerID(0);
        int region = renderer->sortingOrder();
        // No update has run yet, so a non-zero sum was restored or set from outside, and the
        // renderers are taken to include it already. A renderer at 110 with a sum of 100 has
        // region order 10.
        if (_addedSortingOrder != 0) region = mKeepRegionOrder ? region - _addedSortingOrder : 0;
        mRegionRenderQ[renderer] = region;
    }
}

void UIEffectSortingOrder::UpdateSortingOrder() {
    if (!m_isInit) RefreshRenderers();
    if (!mParentCanvas || mRenderers.empty()) return;
    _addedSortingOrder = mParentCanvas->SortingOrder() + mOrderOffset;
    for (const RendererKey& renderer : mRenderers) {
        // Renderers destroyed since they were collected stay in the list and are passed over here.
        if (!renderer) continue;
        const auto region = mRegionRenderQ.find(renderer);
        const int own = mKeepRegionOrder && region != mRegionRenderQ.end() ? region->second : 0;
        // With the canvas at 100, offset 2 and region order 3 the renderer gets 105, or 102 when
        // region orders are not kept.
        renderer->set_sortingOrder(_addedSortingOrder + own);
    }
}

void UIEffectSortingOrder::AppendGameObject(const Ref<SceneObject>& obj) {
    if (!obj) return;
    std::vector<Ref<Renderer>>& found = RendererScratch();
    obj->GetComponentsInChildren<Renderer>(true, found);
    if (found.empty()) return;
    for (const RendererKey& renderer : found) {
        // A renderer already tracked carries the added sum; reading it again would record that sum
        // as part of its own order.
        if (mRegionRenderQ.contains(renderer)) continue;
        mRegionRenderQ[renderer] = renderer->sortingOrder();
        mRenderers.push_back(renderer);
    }
    found.clear();
    UpdateSortingOrder();
}

// Undoes AppendGameObject: each tracked renderer gets its recorded order back and leaves both
// containers. Only renderers still under obj at the time of the call are found.
void UIEffectSortingOrder::RemoveGameObject(const Ref<SceneObject>& obj) {
    if (!obj || mRegionRenderQ.empty()) return;
    std::vector<Ref<Renderer>>& found = RendererScratch();
    obj->GetComponentsInChildren<Renderer>(true, found);
    for (const RendererKey& renderer : found) {
        const auto region = mRegionRenderQ.find(renderer);
        if (region == mRegionRenderQ.end()) continue;
        renderer->set_sortingOrder(region->second);
        mRegionRenderQ.erase(region);
        // Compares with the same equality as the map, so the list and the map drop the same
        // renderer.
        std::erase_if(mRenderers, [&renderer](const RendererKey& each) {
            return std::equal_to<RendererKey>()(each, renderer);
        });
    }
    found.clear();
}

void UIEffectSortingOrder::set_OrderOffset(int value) {
    if (value == mOrderOffset) return;
    mOrderOffset = value;
    UpdateSortingOrder();
}

void UIEffectSortingOrder::set_KeepRegionOrder(bool value) {
    // Recorded orders stay in mRegionRenderQ while this is off, so turning it on again brings them
    // back.
    mKeepRegionOrder = value;
    UpdateSortingOrder();
}

void UIEffectSortingOrder::RegisterSerialization() {
    using S = ComponentSerialization;
    // _addedSortingOrder is registered too, so that RefreshRenderers can take a restored sum back
    // out of the orders it reads.
    S::Register<UIEffectSortingOrder>(TypeName, S::Field("mOrderOffset", &UIEffectSortingOrder::mOrderOffset),
                                      S::Field("mKeepRegionOrder", &UIEffectSortingOrder::mKeepRegionOrder),
                                      S::Field("_addedSortingOrder", &UIEffectSortingOrder::_addedSortingOrder));
}

} // namespace GameKits
