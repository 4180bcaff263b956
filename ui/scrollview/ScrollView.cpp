/*
 * Shows a long list of items of varying size while keeping objects only for those that overlap the
 * view. An update asks for the count, marks changed entries dirty and runs a full pass, which lays
 * out the dirty entries, fills those in view and takes objects from the rest. Scrolling then moves
 * only the edges of the visible run through the four critical indices, and falls back to the full
 * pass when no item is left. Callbacks may raise: the first error is kept, the work goes on, and
 * RethrowCallError passes it on.
 */
#include "ui/scrollview/ScrollView.h"

#include "ui/scrollview/FunctionSlots.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace UC::ScrollRect_ {

using namespace KilnEngine;

namespace {

// Strict comparisons: rectangles that merely touch do not overlap, so an item ending exactly at
// the view's edge gets no object.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && a.xMax() > b.xMin() && a.yMin() < b.yMax() && a.yMax() > b.yMin();
}

} // namespace

ScrollView::ScrollView() = default;

ScrollView::ScrollView(const ScrollView& other)
    : ScrollRect(other),
      poolSize(other.poolSize),
      defaultItemSize(other.defaultItemSize),
      itemTemplate(other.itemTemplate),
      m_layoutType(other.m_layoutType) {}

ScrollView::~ScrollView() = default;

void ScrollView::SetUpdateFunc(UpdateFunc func) { ReplaceFunction(updateFunc, std::move(func)); }
void ScrollView::SetItemSizeFunc(ItemSizeFunc func) { ReplaceFunction(itemSizeFunc, std::move(func)); }
void ScrollView::SetItemCountFunc(ItemCountFunc func) { ReplaceFunction(itemCountFunc, std::move(func)); }

void ScrollView::SetItemGetAndRecycleFunc(ItemGetFunc getFunc, ItemRecycleFunc recycleFunc) {
    // Both or neither: objects from a caller's getter must go back to the caller's recycler, not
    // into the internal pool.
    if (!getFunc || !recycleFunc) return;
    ReplaceFunction(itemGetFunc, std::move(getFunc));
    ReplaceFunction(itemRecycleFunc, std::move(recycleFunc));
}

void ScrollView::KeepCallError() noexcept {
    // Must be called inside a catch block, since it stores the exception being handled. Later
    // errors are dropped in favour of the first.
    if (!m_CallError) m_CallError = std::current_exception();
}

// The kept error must exist, as std::rethrow_exception does not accept null. The exchange clears
// it first, so the same error is not raised again by a later call.
void ScrollView::RethrowCallError() { std::rethrow_exception(std::exchange(m_CallError, nullptr)); }

// --- scheduling ---

void ScrollView::UpdateData(bool immediately) { Schedule(kPending | kRelayout, immediately); }
void ScrollView::UpdateDataIncrementally(bool immediately) { Schedule(kPending, immediately); }

void ScrollView::Schedule(int32_t bits, bool immediately) {
    // Bits add up, so an incremental request made after a full one does not cancel the relayout.
    willUpdateData |= bits;
    if (immediately) {
        Guarded([this] { InternalUpdateData(); });
        return;
    }
    // A pending update whose routine was refused or stopped starts again
    // here or at the next enable; a running one takes this call along.
    if (!m_UpdateRoutine.IsRunning()) StartDelayedUpdate();
}

void ScrollView::StartDelayedUpdate() {
    // An inactive view starts no routine; kPending stays set and OnEnable picks it up.
    if (!Owner() || !Owner()->activeInHierarchy()) return;
    m_UpdateRoutine = StartCoroutine(DelayedUpdate());
}

Routine ScrollView::DelayedUpdate() {
    co_await NextFrame{};
    Guarded([this] { InternalUpdateData(); });
}

void ScrollView::OnEnable() {
    ScrollRect::OnEnable();
    if ((willUpdateData & kPending) != 0 && !m_UpdateRoutine.IsRunning()) StartDelayedUpdate();
}

// --- the update ---

void ScrollView::Initialize() {
    initialized = true;
    const bool verticalScroll = scrollsVertically();
    set_vertical(verticalScroll);
    set_horizontal(!verticalScroll);
    RectTransform* box = content().TryGet();
    if (box) box->set_pivot({0.0f, 1.0f});

    m_PoolRoot = SceneObject::Create("POOL");
    // Inactive, so parked items stay hidden although they are active themselves, and need no
    // switching when they move under the content.
    m_PoolRoot->SetActive(false);
    m_PoolRoot->transform()->SetParent(transform(), false);
    itemPool = std::make_unique<SimpleObjPool<ItemRef>>(
        poolSize,
        [this](ItemRef& item) {
            if (item && m_PoolRoot) item->SetParent(m_PoolRoot->transform(), false);
        },
        [this] { return MakePoolItem(); });

    const Ref<RectTransform> view = viewRect();
    if (!box || !view) return;
    // refRect is measured once here; BeginPass later only shifts it by the content's position.
    // Corners 0 and 2 are taken as the lower left and the upper right.
    viewWorldConers = view->GetWorldCorners();
    rectCorners[0] = box->InverseTransformPoint(viewWorldConers[0]);
    rectCorners[1] = box->InverseTransformPoint(viewWorldConers[2]);
    // The view with the content at position 0: the content's local space
    // moves with its anchored position, so that is added back.
    const Vector2 at = box->anchoredPosition();
    refRect = Rect(rectCorners[0].x + at.x, rectCorners[0].y + at.y, rectCorners[1].x - rectCorners[0].x,
                   rectCorners[1].y - rectCorners[0].y);
}

ScrollView::ItemRef ScrollView::MakePoolItem() {
    if (!itemTemplate || !m_PoolRoot) return {};
    const Ref<SceneObject> copy = Object::Instantiate(itemTemplate->gameObject(), m_PoolRoot->transform(), false);
    if (!copy) return {};
    const Ref<RectTransform> rect = copy->GetComponent<RectTransform>();
    if (rect) {
        rect->set_anchorMin({0.0f, 1.0f});
        rect->set_anchorMax({0.0f, 1.0f});
        // The pivot at the lower left matches PlaceItem, which sets the position from the
        // rectangle's x and y, its lower left corner.
        rect->set_pivot({0.0f, 0.0f});
    }
    copy->SetActive(true);
    return rect;
}

int32_t ScrollView::CallCount(const ItemCountFunc& func, int32_t onError) {
    if (!func) return 0;
    try {
        return std::max(func(), 0);
    } catch (...) {
        KeepCallError();
        return onError;
    }
}

// An unknown count (the function raised) keeps the current one.
int32_t ScrollView::CountItems() { return CallCount(itemCountFunc, m_dataCount); }

void ScrollView::MarkDirty(int32_t index) {
    managedItems[static_cast<size_t>(index)].rectDirty = true;
    m_FirstDirty = std::min(m_FirstDirty, index);
}

void ScrollView::InternalUpdateData() {
    const int32_t n = CountItems();
    if (!initialized) Initialize();
    const bool relayout = (willUpdateData & kRelayout) != 0;
    const auto old = static_cast<int32_t>(managedItems.size());
    if (n >= old) {
        if (relayout && old > 0) {
            for (ScrollItemWithRect& entry : managedItems) entry.rectDirty = true;
            m_FirstDirty = 0;
        }
        managedItems.resize(static_cast<size_t>(n));
        if (n > old) m_FirstDirty = std::min(m_FirstDirty, old);
    } else {
        // The list keeps its length when the count falls. From 10 to 7, entries 6 to 9 become
        // dirty and 7 to 9 lose their objects; entry 6 is marked so that the layout runs again and
        // the content size is taken from the new end.
        for (int32_t i = 0; i < old; ++i) {
            if (i < n) {
                if (relayout || i == n - 1) MarkDirty(i);
                continue;
            }
            MarkDirty(i);
            Vacate(i);
        }
    }
    // ItemSize and the pass read m_dataCount, so it is set before the pass.
    m_dataCount = n;
    ResetCriticalItems();
    willUpdateData = 0;
}

// --- layout ---

Vector2 ScrollView::ItemSize(int32_t index) {
    if (!itemSizeFunc || index < 0 || index >= m_dataCount) return defaultItemSize;
    try {
        return itemSizeFunc(index);
    } catch (...) {
        KeepCallError();
        return defaultItemSize;
    }
}

namespace {

// The cursor past an item of `size` in layout L, in a view of `view`.
template <ScrollView::ItemLayoutType L>
Vector2 Advanced(Vector2 cursor, const Vector2& size, const Rect& view) {
    using Layout = ScrollView::ItemLayoutType;
    if constexpr (L == Layout::Vertical) {
        cursor.y -= size.y;
    } else if constexpr (L == Layout::Horizontal) {
        cursor.x += size.x;
    } else if constexpr (L == Layout::VerticalThenHorizontal) {
        cursor.y -= size.y;
        // The wrap is tested after the step, so the last item of a column may reach past the view:
        // with a height of 100 and items of 40 the cursor goes to -40, -80, then -120 and back to
        // 0, which puts three in a column. The next column starts one width of that last item
        // further right.
        if (cursor.y <= -view.height) {
            cursor.y = 0.0f;
            cursor.x += size.x;
        }
    } else {
        cursor.x += size.x;
        if (cursor.x >= view.width) {
            cursor.x = 0.0f;
            cursor.y -= size.y;
        }
    }
    return cursor;
}

} // namespace

// Lays out k + 1 to index, going on from entry k, which must be clean. The cursor is the upper
// left corner of the next item, while a rectangle stores its lower left one, hence cursor.y -
// last.y. Vertical items 40 high get y = -40, -80, -120. With k = 0 and index = 149 the batches
// are 1 to 64, 65 to 128 and 129 to 149.
template <ScrollView::ItemLayoutType L>
void ScrollView::LayOutRun(int32_t k, int32_t index) {
    // Sizes are asked for a batch at a time, then the batch's rectangles
    // written: the size function runs while only the small batch is being
    // written, not the long list.
    constexpr int32_t kBatch = 64;
    std::array<Vector2, kBatch> sizes;
    const Rect from = managedItems[static_cast<size_t>(k)].rect;
    Vector2 last = from.size();
    Vector2 cursor = Advanced<L>(Vector2(from.x, from.y + from.height), last, refRect);
    for (int32_t start = k + 1; start <= index; start += kBatch) {
        const int32_t end = std::min(index, start + kBatch - 1);
        for (int32_t j = start; j <= end; ++j) sizes[static_cast<size_t>(j - start)] = ItemSize(j);
        for (int32_t j = start; j <= end; ++j) {
            last = sizes[static_cast<size_t>(j - start)];
            // By index: a caller's function may have grown the list meanwhile.
            ScrollItemWithRect& entry = managedItems[static_cast<size_t>(j)];
            entry.rect = Rect(cursor.x, cursor.y - last.y, last.x, last.y);
            entry.rectDirty = false;
            if (last.x < 0.0f || last.y < 0.0f) m_NegativeSize = true;
            cursor = Advanced<L>(cursor, last, refRect);
        }
    }
    m_Cursor = cursor;
    m_LastSize = last;
}

// Makes the rectangle at index valid by laying out everything from the last clean entry up to it,
// since each position depends on the ones before. If ten clean entries grow to thirteen,
// m_FirstDirty is 10; a call for 12 steps back to entry 9 and lays out 10 to 12.
void ScrollView::EnsureItemRect(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(managedItems.size())) return;
    if (!managedItems[static_cast<size_t>(index)].rectDirty) return;
    ScrollItemWithRect& first = managedItems[0];
    if (first.rectDirty) {
        const Vector2 size = ItemSize(0);
        first.rect = Rect(0.0f, -size.y, size.x, size.y);
        first.rectDirty = false;
        // Laid out from the start again: only what comes is known.
        m_NegativeSize = size.x < 0.0f || size.y < 0.0f;
    }
    // Every entry below m_FirstDirty is clean: the walk down starts there.
    int32_t k = std::min(index, m_FirstDirty);
    while (k > 0 && managedItems[static_cast<size_t>(k)].rectDirty) --k;
    switch (m_layoutType) {
    case ItemLayoutType::Vertical:
        LayOutRun<ItemLayoutType::Vertical>(k, index);
        break;
    case ItemLayoutType::Horizontal:
        LayOutRun<ItemLayoutType::Horizontal>(k, index);
        break;
    case ItemLayoutType::VerticalThenHorizontal:
        LayOutRun<ItemLayoutType::VerticalThenHorizontal>(k, index);
        break;
    case ItemLayoutType::HorizontalThenVertical:
        LayOutRun<ItemLayoutType::HorizontalThenVertical>(k, index);
        break;
    }
    m_FirstDirty = std::max(m_FirstDirty, index + 1);
    m_ContentSizeDirty = true;
    // A full pass sets the size once at its end.
    if (m_PassDepth == 0) ApplyContentSize();
}

void ScrollView::ApplyContentSize() {
    if (!m_ContentSizeDirty) return;
    m_ContentSizeDirty = false;
    RectTransform* box = content().TryGet();
    if (!box) return;
    Vector2 size;
    switch (m_layoutType) {
    case ItemLayoutType::Vertical:
    case ItemLayoutType::Horizontal:
        size = Vector2(std::fabs(m_Cursor.x), std::fabs(m_Cursor.y));
        break;
    case ItemLayoutType::VerticalThenHorizontal:
        size = Vector2(std::fabs(m_Cursor.x) + m_LastSize.x, refRect.height);
        break;
    case ItemLayoutType::HorizontalThenVertical:
        // A wrapped cursor has already moved down past the last row; only a row still open adds
        // its height. In a view 300 wide, seven items of 100 by 50 leave the cursor at (100, -100)
        // and give 150, six leave it at (0, -100) and give 100.
        size = Vector2(refRect.width, std::fabs(m_Cursor.y) + (m_Cursor.x != 0.0f ? m_LastSize.y : 0.0f));
        break;
    }
    if (box->sizeDelta() != size) box->set_sizeDelta(size);
}

Rect ScrollView::GetItemLocalRect(int32_t index) {
    if (index < 0 || index >= m_dataCount) return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    Guarded([this, index] { EnsureItemRect(index); });
    return managedItems[static_cast<size_t>(index)].rect;
}

// --- visibility ---

void ScrollView::BeginPass() {
    const RectTransform* box = content().TryGet();
    const Vector2 at = box ? box->anchoredPosition() : Vector2::zero();
    // The content moves against the view: with refRect from y -200 to 0 and the content moved up
    // by 120, the view covers -320 to -120 in content space. Vertical items 40 high are then in
    // view from index 3 to 7.
    m_View = Rect(refRect.x - at.x, refRect.y - at.y, refRect.width, refRect.height);
}

// Tests against m_View, so BeginPass must have run for the current content position.
bool ScrollView::ShouldItemSeenAtIndex(int32_t index) {
    if (index < 0 || index >= m_dataCount) return false;
    if (index >= m_FirstDirty) EnsureItemRect(index);
    return Overlaps(managedItems[static_cast<size_t>(index)].rect, m_View);
}

void ScrollView::ResetCriticalItems() {
    BeginPass();
    ++m_PassDepth;
    // Every item is laid out by this pass: in one run from the first dirty
    // entry, before the items in view are filled.
    if (m_FirstDirty < m_dataCount) EnsureItemRect(m_dataCount - 1);
    int32_t first = -1;
    int32_t last = -1;
    // The list never shrinks, so n stays in range whatever the fills do.
    const int32_t n = m_dataCount;
    const Rect view = m_View;
    int32_t occupiedSoFar = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i >= m_FirstDirty) EnsureItemRect(i);
        if (Overlaps(managedItems[static_cast<size_t>(i)].rect, view)) {
            // Held by value, because the callbacks may grow the list and move its entries. An
            // object destroyed elsewhere tests false here and is replaced by ShowItem.
            const ItemRef item = managedItems[static_cast<size_t>(i)].item;
            if (item) FillItem(i, item);
            else ShowItem(i);
            occupiedSoFar += Occupied(managedItems[static_cast<size_t>(i)]) ? 1 : 0;
            if (first < 0) first = i;
            last = i;
            continue;
        }
        // Past the view's far edge nothing later is in view (the layouts
        // only move on): done once no later entry holds an object.
        if (occupiedSoFar == m_Occupied && !m_NegativeSize && PastView(managedItems[static_cast<size_t>(i)].rect, view))
            break;
        if (Occupied(managedItems[static_cast<size_t>(i)])) Vacate(i);
    }
    --m_PassDepth;
    if (m_PassDepth == 0) ApplyContentSize();
    // For 20 items with 3 to 7 in view the four indices become 3, 7, 2 and 8. With nothing in view
    // the hide indices are -1, which HideCheck ignores.
    criticalItemIndex[CriticalItemType::UpToHide] = first;
    criticalItemIndex[CriticalItemType::DownToHide] = last;
    criticalItemIndex[CriticalItemType::UpToShow] = std::max(first - 1, 0);
    criticalItemIndex[CriticalItemType::DownToShow] = std::min(last + 1, m_dataCount - 1);
}

void ScrollView::UpdateCriticalItems() {
    BeginPass();
    // Hiding is tried before showing, so objects that left can be reused at once. Scrolling on by
    // one item from 3 to 7: entry 3 is vacated, UpToHide becomes 4, then entry 8 is shown and
    // DownToShow becomes 9. The loop ends when none of the four checks changes anything.
    while (HideCheck(CriticalItemType::UpToHide) || HideCheck(CriticalItemType::DownToHide) ||
           ShowCheck(CriticalItemType::UpToShow) || ShowCheck(CriticalItemType::DownToShow)) {
    }
    // The content moved more than the view in one step: nothing next to the
    // items that left is in view. The full pass finds the ones that are.
    if (m_Occupied == 0 && m_dataCount > 0) ResetCriticalItems();
}

// Returns true only when an entry was vacated. The freed index becomes the next candidate to show
// on the same side, in case the scroll turns back.
bool ScrollView::HideCheck(int32_t type) {
    const int32_t index = criticalItemIndex[static_cast<size_t>(type)];
    if (index < 0 || index >= m_dataCount) return false;
    const ScrollItemWithRect& entry = managedItems[static_cast<size_t>(index)];
    if (!entry.item && !entry.itemMissing) return false;
    if (ShouldItemSeenAtIndex(index)) return false;
    Vacate(index);
    const int32_t top = std::max(m_dataCount - 1, 0);
    auto& c = criticalItemIndex;
    if (type == CriticalItemType::UpToHide) {
        c[CriticalItemType::UpToShow] = std::max(index, c[CriticalItemType::UpToShow]);
        c[CriticalItemType::UpToHide] = std::clamp(c[CriticalItemType::UpToHide] + 1, 0, top);
    } else {
        c[CriticalItemType::DownToShow] = std::min(index, c[CriticalItemType::DownToShow]);
        c[CriticalItemType::DownToHide] = std::clamp(c[CriticalItemType::DownToHide] - 1, 0, top);
    }
    return true;
}

bool ScrollView::ShowCheck(int32_t type) {
    const int32_t index = criticalItemIndex[static_cast<size_t>(type)];
    if (index < 0 || index >= m_dataCount) return false;
    const ScrollItemWithRect& entry = managedItems[static_cast<size_t>(index)];
    // A missing item counts as shown. Without this, an index held at 0 by the clamp whose getter
    // gives no object would be tried without end by the loop in UpdateCriticalItems.
    if (entry.item || entry.itemMissing) return false;
    if (!ShouldItemSeenAtIndex(index)) return false;
    ShowItem(index);
    const int32_t top = std::max(m_dataCount - 1, 0);
    auto& c = criticalItemIndex;
    // No item was shown (-1 at both ends): this one is both ends now.
    if (c[CriticalItemType::UpToHide] < 0) c[CriticalItemType::UpToHide] = index;
    if (c[CriticalItemType::DownToHide] < 0) c[CriticalItemType::DownToHide] = index;
    if (type == CriticalItemType::UpToShow) {
        c[CriticalItemType::UpToHide] = std::min(index, c[CriticalItemType::UpToHide]);
        c[CriticalItemType::UpToShow] = std::clamp(c[CriticalItemType::UpToShow] - 1, 0, top);
    } else {
        c[CriticalItemType::DownToHide] = std::max(index, c[CriticalItemType::DownToHide]);
        c[CriticalItemType::DownToShow] = std::clamp(c[CriticalItemType::DownToShow] + 1, 0, top);
    }
    return true;
}

// --- objects ---

bool ScrollView::Occupied(const ScrollItemWithRect& entry) noexcept {
    // By handle: an object destroyed by someone else still counts until the
    // entry lets it go.
    return entry.item.Handle() != nullptr || entry.itemMissing;
}

bool ScrollView::PastView(const Rect& rect, const Rect& view) const noexcept {
    return scrollsVertically() ? rect.yMax() <= view.yMin() : rect.xMin() >= view.xMax();
}

void ScrollView::ShowItem(int32_t index) {
    // NewItem runs callbacks that may grow the list, so the entry is looked up afterwards.
    const ItemRef item = NewItem(index);
    ScrollItemWithRect& entry = managedItems[static_cast<size_t>(index)];
    const bool was = Occupied(entry);
    entry.item = item;
    entry.itemMissing = !item;
    // An entry that still held a destroyed object was already counted.
    if (!was) ++m_Occupied;
}

void ScrollView::Vacate(int32_t index) {
    ScrollItemWithRect& entry = managedItems[static_cast<size_t>(index)];
    if (!Occupied(entry)) return;
    // The entry is emptied before GiveBack, so the recycle function runs when the view has already
    // let go of the item.
    --m_Occupied;
    entry.itemMissing = false;
    const ItemRef item = std::exchange(entry.item, ItemRef());
    GiveBack(item);
}

ScrollView::ItemRef ScrollView::NewItem(int32_t index) {
    ItemRef item;
    // A getter that raises or gives nothing does not fall back to the pool; ShowItem then marks
    // the entry as missing.
    if (itemGetFunc) {
        try {
            item = itemGetFunc(index);
        } catch (...) {
            KeepCallError();
        }
        if (!item) Debug::LogError(System::Format("ScrollView.NewItem, itemGetFunc gave no object for {0}", index));
    } else if (itemPool && itemTemplate) {
        item = itemPool->Get();
    }
    if (!item) return item;
    RefreshItem(index, item);
    if (const Ref<RectTransform> box = content()) item->SetParent(Ref<Transform>(box), false);
    // Placed once it is the content's child, whatever its anchors.
    PlaceItem(index, item);
    return item;
}

void ScrollView::FillItem(int32_t index, const ItemRef& item) {
    RefreshItem(index, item);
    PlaceItem(index, item);
}

void ScrollView::RefreshItem(int32_t index, const ItemRef& item) {
    if (!updateFunc) return;
    try {
        updateFunc(index, item);
    } catch (...) {
        KeepCallError();
    }
}

void ScrollView::PlaceItem(int32_t index, const ItemRef& item) {
    EnsureItemRect(index);
    if (!item) return;
    const Rect& rect = managedItems[static_cast<size_t>(index)].rect;
    item->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect.width);
    item->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect.height);
    // Sets where the pivot goes, which fits the lower left pivot of pool items; objects from a
    // caller's getter are not given that pivot here.
    item->set_localPosition(Vector3(rect.x, rect.y, 0.0f));
}

void ScrollView::GiveBack(const ItemRef& item) {
    // A destroyed object goes nowhere.
    if (!item) return;
    if (itemRecycleFunc) {
        try {
            itemRecycleFunc(item);
        } catch (...) {
            KeepCallError();
        }
        return;
    }
    if (!itemPool) return;
    // The full pool lets the object go: it must not stay under "POOL".
    if (!itemPool->Recycle(item)) Object::Destroy(item->gameObject());
}

// --- scrolling ---

void ScrollView::ScrollTo(int32_t index) {
    Guarded([this, index] { InternalScrollTo(index); });
}

void ScrollView::InternalScrollTo(int32_t index) {
    if (m_dataCount <= 0) return;
    index = std::clamp(index, 0, m_dataCount - 1);
    // Laying out may resize the content, so its size is read afterwards.
    EnsureItemRect(index);
    const Rect rect = managedItems[static_cast<size_t>(index)].rect;
    const RectTransform* box = content().TryGet();
    if (!box) return;
    const Vector2 size = box->rect().size();
    // Content no longer than the view: the start.
    if (!scrollsVertically()) {
        const float hidden = size.x - refRect.width;
        set_horizontalNormalizedPosition(hidden > 0.0f ? rect.x / hidden : 0.0f);
    } else {
        const float hidden = size.y - refRect.height;
        // 1 is the top. With 800 of content in a view of 200, 600 are hidden; an item whose top is
        // at -200 gives -200 / 600 + 1, about 0.67.
        set_verticalNormalizedPosition(hidden > 0.0f ? (rect.y + rect.height) / hidden + 1.0f : 1.0f);
    }
}

void ScrollView::SetContentAnchoredPosition(const Vector2& position) {
    ScrollRect::SetContentAnchoredPosition(position);
    // As long as some item stays in view, a scroll step calls the update function only for items
    // that come into view.
    if (initialized) Guarded([this] { UpdateCriticalItems(); });
}

void ScrollView::SetNormalizedPosition(float value, int axis) {
    ScrollRect::SetNormalizedPosition(value, axis);
    // A normalised position can jump anywhere, so the full pass runs; it also refreshes items that
    // stay in view.
    if (initialized) Guarded([this] { ResetCriticalItems(); });
}

// --- life ---

void ScrollView::OnDestroy() {
    ScrollRect::OnDestroy();
    if (itemPool) itemPool->Purge();
    ReleaseFunction(updateFunc);
    ReleaseFunction(itemSizeFunc);
    ReleaseFunction(itemCountFunc);
    ReleaseFunction(itemGetFunc);
    ReleaseFunction(itemRecycleFunc);
}

void ScrollView::RemapReferences(const ObjectRemap& remap) {
    ScrollRect::RemapReferences(remap);
    itemTemplate = remap(itemTemplate);
}

void ScrollView::RegisterSerialization() {
    using S = ComponentSerialization;
    using T = ScrollView;
    // The layout type goes through its accessors, while the other fields of this class are
    // registered as plain members.
    S::Register<T>(TypeName, S::FieldsOf<ScrollRect>(),
                   S::Field<T>("m_layoutType", &T::layoutType, &T::set_layoutType),
                   S::Field<T>("itemTemplate", &T::itemTemplate), S::Field<T>("poolSize", &T::poolSize),
                   S::Field<T>("defaultItemSize", &T::defaultItemSize));
}

} // namespace UC::ScrollRect_
