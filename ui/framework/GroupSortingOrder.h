#pragma once
// GroupSortingOrder: keeps the sorting group on its object at the nearest UI
// canvas node's order plus the group's own first order, following the node
// it finds when it starts and when its parent changes, and each of that
// node's order changes. Without a sorting group it warns once and sets
// nothing. Main thread only.

#include "ui/framework/seams/UICanvasAccess.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/render/SortingGroup.h"

#include <cstdint>

namespace LuaFramework {

class GroupSortingOrder : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.GroupSortingOrder";
    GroupSortingOrder() = default;
    // A copy follows no node yet.
    GroupSortingOrder(const GroupSortingOrder& other) : MonoBehaviour(other) {}

    void Refresh(int32_t baseOrder);

    void Start() override;
    void OnTransformParentChanged() override;
    void OnDestroy() override;

private:
    void Follow();
    void Initialize();
    void OnOrderChanged(KilnEngine::Ref<KilnEngine::Component> node);
    void Unfollow();

    KilnEngine::Ref<KilnEngine::Rendering::SortingGroup> m_ThisSortingGroup;
    KilnEngine::Ref<KilnEngine::Component> mParentCanvas;
    bool misInit = false;
    int32_t mThisOrder = 0;
    Seams::IUICanvasAccess::ChangedHandler m_Handler;
};

} // namespace LuaFramework
