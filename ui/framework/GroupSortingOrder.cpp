/*
 * Adds the sorting group's own starting order to the order of the canvas node above it. Follow
 * looks the node up through the current canvas access, moves the subscription when the node
 * differs, and refreshes; OnOrderChanged refreshes on each notification. The own order is read
 * once, before the first write, so repeated refreshes do not add up.
 */
#include "ui/framework/GroupSortingOrder.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"

namespace LuaFramework {

using namespace KilnEngine;

void GroupSortingOrder::Initialize() {
    if (misInit) return;
    // Set before the search, so a search that found no group is not repeated.
    misInit = true;
    m_ThisSortingGroup = GetComponent<Rendering::SortingGroup>();
    if (m_ThisSortingGroup) mThisOrder = m_ThisSortingGroup->sortingOrder();
    else Debug::LogWarning("GroupSortingOrder:Initialize. 未检测到可用的SortingGroup:" + gameObject()->name());
}

void GroupSortingOrder::Refresh(int32_t baseOrder) {
    Initialize();
    // With an own order of 5, a node at 100 gives 105; when the node moves to 200 the group gets
    // 205, not 305.
    if (m_ThisSortingGroup) m_ThisSortingGroup->set_sortingOrder(baseOrder + mThisOrder);
}

void GroupSortingOrder::Unfollow() {
    Seams::IUICanvasAccess* access = Seams::UICanvasAccess::Get();
    if (access && mParentCanvas && m_Handler) access->Unsubscribe(*mParentCanvas, m_Handler);
    mParentCanvas = {};
}

void GroupSortingOrder::Follow() {
    Seams::IUICanvasAccess* access = Seams::UICanvasAccess::Get();
    const Ref<Component> found = access ? access->FindInParents(*this) : Ref<Component>();
    // An unchanged node keeps its one subscription; subscribing again would deliver each change
    // twice.
    if (found != mParentCanvas) {
        Unfollow();
        mParentCanvas = found;
        if (access && mParentCanvas) {
            // One handler serves every node followed, and Unfollow passes the same one to identify
            // the subscription to remove.
            if (!m_Handler) {
                const Ref<GroupSortingOrder> self = Ref<GroupSortingOrder>(this);
                m_Handler = Seams::IUICanvasAccess::ChangedHandler([self](Ref<Component> node) {
                    if (self) self->OnOrderChanged(node);
                });
            }
            access->Subscribe(*mParentCanvas, m_Handler);
        }
    }
    if (access && mParentCanvas) Refresh(access->SortOrderOf(*mParentCanvas));
}

void GroupSortingOrder::OnOrderChanged(Ref<Component>) {
    Seams::IUICanvasAccess* access = Seams::UICanvasAccess::Get();
    if (access && mParentCanvas) Refresh(access->SortOrderOf(*mParentCanvas));
}

void GroupSortingOrder::Start() { Follow(); }
void GroupSortingOrder::OnTransformParentChanged() { Follow(); }
void GroupSortingOrder::OnDestroy() { Unfollow(); }

} // namespace LuaFramework
