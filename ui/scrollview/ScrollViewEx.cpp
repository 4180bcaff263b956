/*
 * Lets the base view lay out and fill a short window of a longer list. The base gets wrappers that
 * cap the count at m_pageSize and add startOffset to its view indexes, so moving the window means
 * changing startOffset and running UpdateData. Scrolling leads to OnValueChanged, which moves the
 * window at its edges; a scroll to an index places the window first and then lets the base scroll
 * inside it.
 */
#include "ui/scrollview/ScrollViewEx.h"

#include "ui/input/PrimaryPointer.h"
#include "ui/scrollview/FunctionSlots.h"

#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/ui/RectTransform.h"

#include <algorithm>
#include <utility>

namespace UC::ScrollRect_ {

using namespace KilnEngine;

// The wrappers held by the base capture this, so a copied one would still call into other.
ScrollViewEx::ScrollViewEx(const ScrollViewEx& other) : ScrollView(other), m_pageSize(other.m_pageSize) {}

void ScrollViewEx::SetItemCountFunc(ItemCountFunc func) {
    // Read before the move empties func. An empty function gives the base an empty one too, not a
    // wrapper around nothing.
    const bool set = static_cast<bool>(func);
    ReplaceFunction(realItemCountFunc, std::move(func));
    ScrollView::SetItemCountFunc(
        set ? ItemCountFunc([this] { return std::min(realItemCountFunc(), m_pageSize); }) : ItemCountFunc());
}

void ScrollViewEx::SetUpdateFunc(UpdateFunc func) {
    const bool set = static_cast<bool>(func);
    ReplaceFunction(m_RealUpdateFunc, std::move(func));
    ScrollView::SetUpdateFunc(set ? UpdateFunc([this](int32_t index, ItemRef item) {
        // startOffset is read at call time, so a moved window needs no new wrappers: with
        // startOffset 25, view index 3 fills data item 28.
        m_RealUpdateFunc(startOffset + index, std::move(item));
    })
                                  : UpdateFunc());
}

void ScrollViewEx::SetItemSizeFunc(ItemSizeFunc func) {
    const bool set = static_cast<bool>(func);
    ReplaceFunction(m_RealItemSizeFunc, std::move(func));
    ScrollView::SetItemSizeFunc(
        set ? ItemSizeFunc([this](int32_t index) { return m_RealItemSizeFunc(startOffset + index); }) : ItemSizeFunc());
}

void ScrollViewEx::Awake() {
    ScrollView::Awake();
    // A repeated Awake must not add a second listener, or one scroll would move the window twice.
    if (m_Subscribed) return;
    m_Subscribed = true;
    m_OnValueChangedAction = Events::KilnAction<Vector2>([this](Vector2 value) { OnValueChanged(value); });
    onValueChanged().AddListener(m_OnValueChangedAction);
}

void ScrollViewEx::Update() {
    if (UC::Input::PrimaryPointer::Down() || UC::Input::PrimaryPointer::Up()) canNextPage = true;
}

// -1 when the function raised.
int32_t ScrollViewEx::RealCount() { return CallCount(realItemCountFunc, -1); }
int32_t ScrollViewEx::ViewCount() { return CallCount(itemCountFunc, -1); }

void ScrollViewEx::InternalScrollTo(int32_t index) {
    const int32_t total = RealCount();
    const int32_t shown = ViewCount();
    // Nothing to scroll to (or the count is unknown).
    if (total <= 0 || shown < 0) return;
    index = std::clamp(index, 0, total - 1);
    // Centres the window on the item where the data allows. With 200 items and a page of 50, index
    // 120 gives start 95 and view index 25; index 190 gives start 150 and view index 40.
    startOffset = std::clamp(index - m_pageSize / 2, 0, std::max(total - shown, 0));
    UpdateData(true);
    ScrollView::InternalScrollTo(index - startOffset);
}

Vector3 ScrollViewEx::ItemCornerWorld(int32_t index) {
    const RectTransform* box = content().TryGet();
    if (!box) return Vector3::zero();
    const Rect rect = GetItemLocalRect(index);
    return box->TransformPoint(Vector3(rect.x, rect.y, 0.0f));
}

void ScrollViewEx::OnValueChanged(Vector2) {
    Guarded([this] {
        if (reloadFlag) {
            UpdateData(true);
            reloadFlag = false;
        }
        // A held pointer gets one window move per press: reaching an edge clears canNextPage, and
        // Update sets it again on the next press or release.
        if (UC::Input::PrimaryPointer::Held() && !canNextPage) return;
        const Vector2 speed = velocity();
        // Later items come into view when the content moves up or, in a horizontal list, left; a
        // horizontal speed of 0 counts as forward.
        const bool next = scrollsVertically() ? speed.y > 0.0f : !(speed.x > 0.0f);
        int32_t shift = 0;
        int32_t anchor = 0;
        if (next) {
            if (criticalItemIndex[CriticalItemType::DownToShow] < m_pageSize - 1) return;
            shift = m_pageSize / 2;
            anchor = m_pageSize - 2;
        } else {
            if (criticalItemIndex[CriticalItemType::UpToShow] >= 1) return;
            shift = -(m_pageSize / 2);
            anchor = 1;
        }
        canNextPage = false;
        const int32_t total = RealCount();
        // The count function raised; Guarded passes its error on after this body ends.
        if (total < 0) return;
        const int32_t oldStart = startOffset;
        // Keeps the window full at the end of the data: 60 items, page 50 and start 0 give 10, not
        // 25.
        const int32_t newStart = std::clamp(oldStart + shift, 0, std::max(total - m_pageSize, 0));
        if (newStart == oldStart) return;
        reloadFlag = true;
        // Must be measured before startOffset changes, while view index anchor still means the old
        // data item. From start 0 to 25, anchor 48 becomes view index 23, data item 48 both times.
        const Vector3 before = ItemCornerWorld(anchor);
        startOffset = newStart;
        UpdateData(true);
        EnsureItemRect(0);
        // Laying out the last item brings the content size up to the whole window before the
        // second measurement.
        EnsureItemRect(m_dataCount - 1);
        // The same data item in the new window, and the content moved back by
        // how far it went, so it stays where it was on the screen.
        const Vector3 after = ItemCornerWorld(anchor + oldStart - newStart);
        if (const RectTransform* box = content().TryGet()) {
            const Vector3 moved = box->InverseTransformPoint(after) - box->InverseTransformPoint(before);
            SetContentAnchoredPosition(box->anchoredPosition() - Vector2(moved.x, moved.y));
        }
        // The content has moved since the last update, so other items may now be in view.
        UpdateData(true);
        set_velocity(velocity() / 50.0f);
    });
}

void ScrollViewEx::OnDestroy() {
    ScrollView::OnDestroy();
    ReleaseFunction(realItemCountFunc);
    ReleaseFunction(m_RealUpdateFunc);
    ReleaseFunction(m_RealItemSizeFunc);
}

void ScrollViewEx::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<ScrollViewEx>(TypeName, S::FieldsOf<ScrollView>());
}

} // namespace UC::ScrollRect_
