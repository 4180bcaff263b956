#pragma once
// The sorting-order access over GameKits.UICanvas: what GroupSortingOrder
// follows unless a test installs its own. Main thread only.

#include "ui/framework/seams/UICanvasAccess.h"
#include "ui/sorting/UICanvas.h"

#include <vector>

namespace LuaFramework {

class UICanvasNodeAccess final : public Seams::IUICanvasAccess {
public:
    KilnEngine::Ref<KilnEngine::Component> FindInParents(const KilnEngine::Component& from) const override;
    int32_t SortOrderOf(const KilnEngine::Component& node) const override;
    void Subscribe(const KilnEngine::Component& node, const ChangedHandler& handler) override;
    void Unsubscribe(const KilnEngine::Component& node, const ChangedHandler& handler) override;

private:
    // One forwarder a subscription, so it can be taken off the node's event again.
    struct Subscription {
        KilnEngine::Ref<GameKits::UICanvas> node;
        ChangedHandler handler;
        System::Action<KilnEngine::Ref<GameKits::UICanvas>> forwarder;
    };
    std::vector<Subscription> m_Subscriptions;
};

} // namespace LuaFramework
