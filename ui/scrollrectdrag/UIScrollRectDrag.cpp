/*
 * Shows a horizontal strip of many equal items with only enough objects to cover the view.
 * InitScrollRect measures the view and the item and must run before SetScrollRectByGridNum, which
 * sizes the content from those measures. After that a scroll event leads to UpdateItems, which
 * finds the run of visible indices, gives back the items that left it and places the rest, taking
 * objects from a free list before making new ones. The direction at the start of a drag decides
 * whether the whole drag scrolls the strip or goes to the callbacks.
 */
#include "ui/scrollrectdrag/UIScrollRectDrag.h"

#include "ui/dropable/DropTargets.h"

#include "startup/lua/LuaUtil.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <utility>

namespace UC::ScrollRectDrag {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

UIScrollRectDrag::UIScrollRectDrag(const UIScrollRectDrag& other)
    : ScrollRect(other),
      m_vecScrollSize(other.m_vecScrollSize),
      m_fGridSizeX(other.m_fGridSizeX),
      m_fGridSpace(other.m_fGridSpace),
      m_nPaddingX(other.m_nPaddingX),
      m_nViewGridNum(other.m_nViewGridNum),
      m_objItem(other.m_objItem) {}

void UIScrollRectDrag::InitScrollRect(const Ref<SceneObject>& objItem, float fSpaceX, int32_t nPadding,
                                      RefreshFunc refreshFunc) {
    if (vertical()) return;
    // A second initialisation keeps the items it made: back to the cache.
    GiveBackAll(m_listUsingItem);
    m_listSwapItem.clear();
    const Ref<RectTransform> view = viewRect();
    m_vecScrollSize = view ? view->rect().size() : Vector2::zero();
    const Ref<RectTransform> itemRect = objItem ? objItem->GetComponent<RectTransform>() : nullptr;
    m_fGridSizeX = itemRect ? itemRect->rect().width : 0.0f;
    m_fGridSpace = fSpaceX;
    m_nPaddingX = nPadding;
    const float step = m_fGridSpace + m_fGridSizeX;
    // The last item needs no gap after it, so one gap is added to the view width: a view of 500
    // with items of 100 and gaps of 10 gives 510 / 110, which is cut to 4.
    m_nViewGridNum = step > 0.0f ? static_cast<int32_t>((m_vecScrollSize.x + m_fGridSpace) / step) : 0;
    if (m_nViewGridNum < 2) m_nViewGridNum = 1;
    if (!m_Subscribed) {
        onValueChanged().AddListener(Events::KilnAction<Vector2>([this](Vector2 v) { OnScrollValueChanged(v); }));
        m_Subscribed = true;
    }
    m_objItem = objItem;
    // Putting the same function back must not dispose it, because the strip goes on using it.
    if (OnRefreshItemLua && !(OnRefreshItemLua == refreshFunc)) LuaFramework::LuaUtil::Dispose(OnRefreshItemLua);
    OnRefreshItemLua = std::move(refreshFunc);
}

void UIScrollRectDrag::SetScrollRectByGridNum(int32_t nGridNum, bool isKeepPos) {
    m_nGridTotleCount = nGridNum;
    const float width = (m_fGridSizeX + m_fGridSpace) * static_cast<float>(nGridNum) + static_cast<float>(m_nPaddingX);
    // ItemX reads this flag, so it is set before the items are placed. Ten items with a step of
    // 110 and a padding of 20 need 1120, more than a view of 500, so the strip scrolls; three need
    // 350 and are centred instead.
    m_isOutRangeRect = width > m_vecScrollSize.x;
    if (const Ref<RectTransform> box = content()) {
        box->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                       m_isOutRangeRect ? width : m_vecScrollSize.x);
        if (m_isOutRangeRect && !isKeepPos) set_horizontalNormalizedPosition(0.0f);
    }
    UpdateItems();
}

void UIScrollRectDrag::SetMultiTouchEnabled(bool isEnable) { Input::SetMultiTouchEnabled(isEnable); }

void UIScrollRectDrag::OnScrollValueChanged(Vector2) {
    if (m_nGridTotleCount > 0) UpdateItems();
}

// x leaves out the padding, so the left limit carries it. With items of 100, gaps of 10, a padding
// of 20 and contentX -250, index 1 has x = -140, below -120, and is out, while index 2 has x = -30
// and is in. On the right an item stays in until x passes the view width.
bool UIScrollRectDrag::IsOutOfView(int32_t index, float contentX) const {
    const float x = contentX + (m_fGridSizeX + m_fGridSpace) * static_cast<float>(index);
    return x < -m_fGridSizeX - static_cast<float>(m_nPaddingX) || x > m_vecScrollSize.x;
}

float UIScrollRectDrag::ItemX(int32_t index) const {
    const float step = m_fGridSizeX + m_fGridSpace;
    if (m_isOutRangeRect) return step * static_cast<float>(index) + static_cast<float>(m_nPaddingX);
    // Centres the row, with the gap after the last item counted as part of it: three steps of 110
    // in a view of 500 start at 250 - 165 = 85.
    return step * static_cast<float>(index) +
           (m_vecScrollSize.x / 2.0f - step * static_cast<float>(m_nGridTotleCount) / 2.0f);
}

int32_t UIScrollRectDrag::FindAnchor(float contentX) const {
    const int32_t n = m_nGridTotleCount;
    if (n <= 0) return -1;
    if (n == 1 || contentX >= 0.0f) return 0;
    // The first index in view, found from the item step (the visible items
    // are one run of indices), in time independent of the count.
    const float step = m_fGridSizeX + m_fGridSpace;
    const double guess = step > 0.0f ? std::floor(std::fabs(contentX) / step) : 0.0;
    // Clamped while still a double, so a far scrolled position cannot overflow the cast. A
    // contentX of -250 with a step of 110 gives 2; the loops then correct the guess by the exact
    // test, since padding and gaps shift the edges.
    int32_t index = static_cast<int32_t>(std::clamp(guess, 0.0, static_cast<double>(n - 1)));
    while (index > 0 && !IsOutOfView(index - 1, contentX)) --index;
    while (index < n && IsOutOfView(index, contentX)) ++index;
    return index < n ? index : n - 1;
}

void UIScrollRectDrag::UpdateItems() {
    const Ref<RectTransform> box = content();
    const float contentX = box ? box->anchoredPosition().x : 0.0f;
    const int32_t anchor = FindAnchor(contentX);
    if (anchor < 0) {
        GiveBackAll(m_listUsingItem);
        return;
    }
    // Items that left go to the free list first, so PlaceItem can reuse them in this same update
    // instead of making new ones.
    for (ItemInfo& item : m_listUsingItem)
        if (item.obj && IsOutOfView(item.DataIndex, contentX)) GiveBack(item);
    m_listSwapItem.clear();
    PlaceItem(anchor);
    for (int32_t i = anchor - 1; i >= 0 && !IsOutOfView(i, contentX); --i) PlaceItem(i);
    for (int32_t i = anchor + 1; i < m_nGridTotleCount && !IsOutOfView(i, contentX); ++i) PlaceItem(i);
    // What PlaceItem did not move out is no longer wanted. This also empties the list, so after
    // the swap m_listSwapItem is empty.
    GiveBackAll(m_listUsingItem);
    std::swap(m_listUsingItem, m_listSwapItem);
    // A raising refresh function must not leave the lists half exchanged:
    // the update finishes, then the first error goes on.
    if (m_RefreshError) std::rethrow_exception(std::exchange(m_RefreshError, nullptr));
}

// An item already showing this index keeps its object; otherwise a free one is taken. Either way
// the refresh function runs, so an update calls it for the items that stayed as well as for the
// new ones.
void UIScrollRectDrag::PlaceItem(int32_t index) {
    ItemInfo item;
    auto kept = std::find_if(m_listUsingItem.begin(), m_listUsingItem.end(),
                             [index](const ItemInfo& info) { return info.obj && info.DataIndex == index; });
    if (kept != m_listUsingItem.end()) {
        item = std::move(*kept);
        *kept = ItemInfo{};
    } else {
        item = TakeFreeItem();
    }
    if (!item.obj) return;
    item.obj->SetActive(true);
    if (item.rect) {
        Vector2 position = item.rect->anchoredPosition();
        position.x = ItemX(index);
        item.rect->set_anchoredPosition(position);
    }
    item.DataIndex = index;
    m_listSwapItem.push_back(item);
    if (!OnRefreshItemLua) return;
    try {
        OnRefreshItemLua(item.obj, index);
    } catch (...) {
        if (!m_RefreshError) m_RefreshError = std::current_exception();
    }
}

UIScrollRectDrag::ItemInfo UIScrollRectDrag::TakeFreeItem() {
    while (m_CacheHead < m_CacheItem.size()) {
        ItemInfo item = std::move(m_CacheItem[m_CacheHead++]);
        if (m_CacheHead == m_CacheItem.size()) {
            m_CacheItem.clear();
            m_CacheHead = 0;
        }
        if (item.obj) return item;
    }
    ItemInfo item;
    if (!m_objItem) return item;
    const Ref<RectTransform> box = content();
    item.obj = Object::Instantiate(m_objItem, box ? Ref<Transform>(box) : Ref<Transform>(), false);
    if (!item.obj) return item;
    item.rect = item.obj->GetComponent<RectTransform>();
    if (item.rect) {
        item.rect->set_localScale(Vector3::one());
        item.rect->set_localRotation(Quaternion::identity());
        item.rect->set_pivot({0.0f, 1.0f});
        item.rect->set_anchorMin({0.0f, 1.0f});
        item.rect->set_anchorMax({0.0f, 1.0f});
    }
    item.DataIndex = -1;
    item.obj->SetActive(true);
    return item;
}

void UIScrollRectDrag::Enqueue(ItemInfo item) {
    // Used-up slots at the front are closed only when push_back would have to grow the vector.
    // With capacity and size 8 and head 3, five entries move down and the new one becomes the
    // sixth, without an allocation.
    if (m_CacheHead > 0 && m_CacheItem.size() == m_CacheItem.capacity()) {
        m_CacheItem.erase(m_CacheItem.begin(), m_CacheItem.begin() + static_cast<std::ptrdiff_t>(m_CacheHead));
        m_CacheHead = 0;
    }
    m_CacheItem.push_back(std::move(item));
}

void UIScrollRectDrag::GiveBack(ItemInfo& item) {
    if (item.obj) {
        item.obj->SetActive(false);
        Enqueue(std::move(item));
    }
    item = ItemInfo{};
}

void UIScrollRectDrag::GiveBackAll(std::vector<ItemInfo>& items) {
    for (ItemInfo& item : items)
        if (item.obj) GiveBack(item);
    items.clear();
}

void UIScrollRectDrag::OnBeginDrag(PointerEventData& eventData) {
    m_isScrollRect = true;
    const float angle = Vector3::Angle(Vector3(eventData.delta.x, eventData.delta.y, 0.0f), Vector3::up());
    // The angle is measured from straight up: a first move of (1, 1) is 45 degrees and goes to the
    // callbacks, (2, 1) is about 63 and scrolls. OnDrag and OnEndDrag follow this choice until the
    // next begin.
    if (angle <= UP_ANGLE) {
        m_isScrollRect = false;
        if (onBeginDrag) onBeginDrag(std::make_shared<PointerEventData>(eventData));
        return;
    }
    ScrollRect::OnBeginDrag(eventData);
}

void UIScrollRectDrag::OnDrag(PointerEventData& eventData) {
    if (m_isScrollRect) ScrollRect::OnDrag(eventData);
    else Relay(onDrag, eventData);
}

void UIScrollRectDrag::OnEndDrag(PointerEventData& eventData) {
    if (m_isScrollRect) ScrollRect::OnEndDrag(eventData);
    else Relay(onEndDrag, eventData);
}

void UIScrollRectDrag::Relay(const DropCallback& callback, PointerEventData& eventData) {
    UC::Dropable::CollectDropTargets(eventData, m_Hits, m_Targets);
    if (!callback) return;
    // No target still means one call, with a null target, so the script hears of the drag; several
    // targets mean one call each.
    if (m_Targets.empty()) {
        callback(std::make_shared<PointerEventData>(eventData), Ref<SceneObject>());
        return;
    }
    for (const Ref<SceneObject>& target : m_Targets) callback(std::make_shared<PointerEventData>(eventData), target);
}

void UIScrollRectDrag::OnDestroy() {
    ScrollRect::OnDestroy();
    LuaFramework::LuaUtil::Dispose(onBeginDrag);
    LuaFramework::LuaUtil::Dispose(onDrag);
    LuaFramework::LuaUtil::Dispose(onEndDrag);
    onBeginDrag = {};
    onDrag = {};
    onEndDrag = {};
    m_listUsingItem.clear();
    m_listSwapItem.clear();
    m_CacheItem.clear();
    m_CacheHead = 0;
    LuaFramework::LuaUtil::Dispose(OnRefreshItemLua);
    OnRefreshItemLua = {};
}

} // namespace UC::ScrollRectDrag
