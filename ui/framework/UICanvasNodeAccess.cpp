/*
 * Implements the canvas access on top of UICanvas, so callers can handle nodes as plain
 * components. Subscribe wraps the handler in a forwarder that converts the event's argument and
 * records both; Unsubscribe looks that record up to take the same forwarder off the event.
 */
#include "ui/framework/UICanvasNodeAccess.h"

#include "kiln/engine/SceneObject.h"

#include <algorithm>

namespace LuaFramework {

using namespace KilnEngine;
using GameKits::UICanvas;

namespace {

// Null when the component is not a UICanvas, which callers treat as order 0 or as nothing to do.
// The const_cast lets Subscribe and Unsubscribe change the event of a node passed as const.
UICanvas* AsNode(const Component& node) { return dynamic_cast<UICanvas*>(const_cast<Component*>(&node)); }

} // namespace

Ref<Component> UICanvasNodeAccess::FindInParents(const Component& from) const {
    const Ref<SceneObject> object = from.gameObject();
    return object ? object->GetComponentInParent<UICanvas>(true).Cast<Component>() : Ref<Component>();
}

int32_t UICanvasNodeAccess::SortOrderOf(const Component& node) const {
    const UICanvas* canvas = AsNode(node);
    return canvas ? canvas->SortingOrder() : 0;
}

void UICanvasNodeAccess::Subscribe(const Component& node, const ChangedHandler& handler) {
    UICanvas* canvas = AsNode(node);
    if (!canvas || !handler) return;
    // Subscriptions of nodes destroyed since go first.
    std::erase_if(m_Subscriptions, [](const Subscription& s) { return !s.node; });
    System::Action<Ref<UICanvas>> forwarder([handler](Ref<UICanvas> changed) { handler(changed.Cast<Component>()); });
    canvas->OnSortingOrderChanged += forwarder;
    m_Subscriptions.push_back({Ref<UICanvas>(canvas), handler, forwarder});
}

void UICanvasNodeAccess::Unsubscribe(const Component& node, const ChangedHandler& handler) {
    UICanvas* canvas = AsNode(node);
    if (!canvas) return;
    // Node and handler must both match, since one handler may be subscribed to several nodes. One
    // call removes one record.
    const auto it = std::find_if(m_Subscriptions.begin(), m_Subscriptions.end(), [&](const Subscription& s) {
        return s.node.TryGet() == canvas && s.handler == handler;
    });
    if (it == m_Subscriptions.end()) return;
    canvas->OnSortingOrderChanged -= it->forwarder;
    m_Subscriptions.erase(it);
}

Seams::IUICanvasAccess& Seams::UICanvasAccess::Default() {
    // Built on the first call and shared from then on, so subscribing and unsubscribing through
    // Default work on the same list.
    static UICanvasNodeAccess access;
    return access;
}

} // namespace LuaFramework
