#pragma once
// UC.ScrollRect_.ScrollView: a scroll list whose items each have their own
// size, driven by functions the caller supplies (count, size of item i,
// filling the object of item i, optionally where objects come from and go).
// Items flow in one of four layouts; only items overlapping the view have
// objects. When the scroll view moves the content, the items that left the
// view at either end are given back and those that came in are made, one at
// a time from the four critical indexes; setting a normalized position runs
// the full pass instead.
//
// - Item rectangles are in the content's space, its upper-left corner at
//   (0, 0), y growing upwards (x = left edge, y = bottom edge), laid out
//   lazily from the nearest clean entry; the content's pivot is its
//   upper-left corner and its sizeDelta follows the items laid out.
// - UpdateData marks every item for layout, UpdateDataIncrementally only
//   the added or removed ones; without `immediately` all calls of a frame
//   become one update in the next frame. An update that could not be
//   started or was stopped by a deactivation runs at the next enable.
// - A raising caller function never leaves the lists half done: the update
//   or scroll finishes (a default size, no object for a failed get), then
//   the first error goes on to the caller.
// - Free objects wait under a hidden child "POOL"; one the full pool does
//   not keep is destroyed.

#include "ui/scrollview/SimpleObjPool.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace KilnEngine {
class RectTransform;
class SceneObject;
} // namespace KilnEngine

namespace UC::ScrollRect_ {

class ScrollView : public KilnEngine::UI::ScrollRect {
public:
    static constexpr const char* TypeName = "UC.ScrollRect_.ScrollView";

    // Bit 0 of a layout: it scrolls vertically.
    static constexpr int32_t flagScrollDirection = 1;

    enum class ItemLayoutType : int32_t {
        Vertical = 1,
        Horizontal = 2,
        VerticalThenHorizontal = 4,
        HorizontalThenVertical = 5,
    };

    struct CriticalItemType {
        static constexpr int32_t UpToHide = 0;
        static constexpr int32_t DownToHide = 1;
        static constexpr int32_t UpToShow = 2;
        static constexpr int32_t DownToShow = 3;
    };

    struct ScrollItemWithRect {
        KilnEngine::Ref<KilnEngine::RectTransform> item;
        KilnEngine::Rect rect;
        bool rectDirty = true;
        // In view, but its object could not be had: counts as shown, so the
        // critical passes move on instead of asking again and again.
        bool itemMissing = false;
    };

    using ItemRef = KilnEngine::Ref<KilnEngine::RectTransform>;
    using UpdateFunc = System::Action<int32_t, ItemRef>;
    using ItemSizeFunc = System::Func<KilnEngine::Vector2, int32_t>;
    using ItemCountFunc = System::Func<int32_t>;
    using ItemGetFunc = System::Func<ItemRef, int32_t>;
    using ItemRecycleFunc = System::Action<ItemRef>;

    // Template values (and Lua).
    int32_t poolSize = 0;
    KilnEngine::Vector2 defaultItemSize;
    ItemRef itemTemplate;

    UpdateFunc updateFunc;
    ItemSizeFunc itemSizeFunc;
    ItemCountFunc itemCountFunc;
    ItemGetFunc itemGetFunc;
    ItemRecycleFunc itemRecycleFunc;

    ScrollView();
    // Copies keep the template values; items, pool and functions start anew.
    ScrollView(const ScrollView& other);
    ~ScrollView() override;

    virtual void SetUpdateFunc(UpdateFunc func);
    virtual void SetItemSizeFunc(ItemSizeFunc func);
    virtual void SetItemCountFunc(ItemCountFunc func);
    // Both or neither.
    void SetItemGetAndRecycleFunc(ItemGetFunc getFunc, ItemRecycleFunc recycleFunc);

    void UpdateData(bool immediately = true);
    void UpdateDataIncrementally(bool immediately = true);
    // Nothing for a view without items.
    void ScrollTo(int32_t index);
    // (0, 0, 0, 0) outside 0 .. count - 1.
    KilnEngine::Rect GetItemLocalRect(int32_t index);

    ItemLayoutType layoutType() const noexcept { return m_layoutType; }
    void set_layoutType(ItemLayoutType value) noexcept { m_layoutType = value; }

    // For tests and the benchmarks.
    int32_t dataCount() const noexcept { return m_dataCount; }
    const std::vector<ScrollItemWithRect>& items() const noexcept { return managedItems; }
    const std::array<int32_t, 4>& criticalItems() const noexcept { return criticalItemIndex; }
    KilnEngine::Rect viewRectInContent() const noexcept { return refRect; }
    bool updatePending() const noexcept { return (willUpdateData & kPending) != 0; }
    const SimpleObjPool<ItemRef>* pool() const noexcept { return itemPool.get(); }
    KilnEngine::Ref<KilnEngine::SceneObject> poolRoot() const { return m_PoolRoot; }

    void OnEnable() override;
    void OnDestroy() override;

    static void RegisterSerialization();

protected:
    virtual void InternalScrollTo(int32_t index);
    void SetContentAnchoredPosition(const KilnEngine::Vector2& position) override;
    void SetNormalizedPosition(float value, int axis) override;
    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;

    // Lays item index out (and the dirty entries before it).
    void EnsureItemRect(int32_t index);
    // Runs `body`; the first error a caller function raised inside goes on
    // once the outermost such call is done.
    template <class F>
    void Guarded(F&& body) {
        ++m_GuardDepth;
        try {
            body();
        } catch (...) {
            --m_GuardDepth;
            throw;
        }
        if (--m_GuardDepth == 0 && m_CallError) RethrowCallError();
    }
    // Keeps the error in flight as the one to pass on, if it is the first.
    void KeepCallError() noexcept;
    // func's count (0 without one, never below 0); onError when it raises.
    int32_t CallCount(const ItemCountFunc& func, int32_t onError);
    bool scrollsVertically() const noexcept {
        return (static_cast<int32_t>(m_layoutType) & flagScrollDirection) != 0;
    }

    int32_t m_dataCount = 0;
    std::vector<ScrollItemWithRect> managedItems;
    std::array<int32_t, 4> criticalItemIndex{-1, -1, -1, -1};
    KilnEngine::Rect refRect;

private:
    static constexpr int32_t kPending = 1;
    static constexpr int32_t kRelayout = 2;

    void Schedule(int32_t bits, bool immediately);
    void StartDelayedUpdate();
    KilnEngine::Routine DelayedUpdate();
    void Initialize();
    void InternalUpdateData();
    void MarkDirty(int32_t index);
    int32_t CountItems();
    KilnEngine::Vector2 ItemSize(int32_t index);
    // Lays out k + 1 .. index from the clean entry k.
    template <ItemLayoutType L>
    void LayOutRun(int32_t k, int32_t index);
    void ApplyContentSize();
    void BeginPass();
    bool ShouldItemSeenAtIndex(int32_t index);
    void ResetCriticalItems();
    void UpdateCriticalItems();
    bool HideCheck(int32_t type);
    bool ShowCheck(int32_t type);
    static bool Occupied(const ScrollItemWithRect& entry) noexcept;
    bool PastView(const KilnEngine::Rect& rect, const KilnEngine::Rect& view) const noexcept;
    void ShowItem(int32_t index);
    // Gives the entry's object back; it holds none afterwards.
    void Vacate(int32_t index);
    ItemRef NewItem(int32_t index);
    void FillItem(int32_t index, const ItemRef& item);
    void RefreshItem(int32_t index, const ItemRef& item);
    void PlaceItem(int32_t index, const ItemRef& item);
    void GiveBack(const ItemRef& item);
    ItemRef MakePoolItem();
    [[noreturn]] void RethrowCallError();

    ItemLayoutType m_layoutType = ItemLayoutType::Vertical;
    std::unique_ptr<SimpleObjPool<ItemRef>> itemPool;
    KilnEngine::Ref<KilnEngine::SceneObject> m_PoolRoot;
    bool initialized = false;
    int32_t willUpdateData = 0;
    std::array<KilnEngine::Vector3, 4> viewWorldConers{};
    std::array<KilnEngine::Vector3, 2> rectCorners{};

    KilnEngine::Coroutine m_UpdateRoutine;
    // Layout cursor after the last item laid out, and that item's size.
    KilnEngine::Vector2 m_Cursor;
    KilnEngine::Vector2 m_LastSize;
    bool m_ContentSizeDirty = false;
    // No entry below it is dirty (new entries are dirty from the start).
    int32_t m_FirstDirty = 0;
    // Entries holding an object (or missing one while in view).
    int32_t m_Occupied = 0;
    // A size below 0 was laid out: items no longer move on monotonically.
    bool m_NegativeSize = false;
    int32_t m_PassDepth = 0;
    // The view in the content's space at the current content position.
    KilnEngine::Rect m_View;
    int32_t m_GuardDepth = 0;
    std::exception_ptr m_CallError;
};

} // namespace UC::ScrollRect_
