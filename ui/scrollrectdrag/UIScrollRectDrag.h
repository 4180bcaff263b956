#pragma once
// UC.ScrollRectDrag.UIScrollRectDrag: a horizontal strip of equal items,
// recycled as the view scrolls. A drag that starts upwards (within UP_ANGLE
// of straight up) does not scroll the strip: it is handed to the callbacks
// as a drag out of the strip, with the drop targets (objects carrying an
// IDrop component) under the pointer, in hit order.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/eventsystems/RaycastResult.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace KilnEngine {
class SceneObject;
class RectTransform;
} // namespace KilnEngine

namespace UC::ScrollRectDrag {

class UIScrollRectDrag : public KilnEngine::UI::ScrollRect {
public:
    static constexpr const char* TypeName = "UC.ScrollRectDrag.UIScrollRectDrag";
    using PointerEventData = KilnEngine::EventSystems::PointerEventData;
    // Each call gets its own copy of the pointer record (scripts keep it past the event).
    using DragCallback = System::Action<std::shared_ptr<PointerEventData>>;
    using DropCallback = System::Action<std::shared_ptr<PointerEventData>, KilnEngine::Ref<KilnEngine::SceneObject>>;
    using RefreshFunc = System::Action<KilnEngine::Ref<KilnEngine::SceneObject>, int32_t>;

    struct ItemInfo {
        KilnEngine::Ref<KilnEngine::RectTransform> rect;
        KilnEngine::Ref<KilnEngine::SceneObject> obj;
        int32_t DataIndex = -1;
    };

    static constexpr float UP_ANGLE = 50.0f;

    DragCallback onBeginDrag;
    DropCallback onDrag;
    DropCallback onEndDrag;

    UIScrollRectDrag() = default;
    // Copies start with no items and no callbacks of their own.
    UIScrollRectDrag(const UIScrollRectDrag& other);

    void InitScrollRect(const KilnEngine::Ref<KilnEngine::SceneObject>& objItem, float fSpaceX, int32_t nPadding,
                        RefreshFunc refreshFunc);
    void SetScrollRectByGridNum(int32_t nGridNum, bool isKeepPos);
    // The engine's global switch, set through any strip.
    void SetMultiTouchEnabled(bool isEnable);

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnDestroy() override;

    // For tests and the binding.
    bool isScrollRect() const noexcept { return m_isScrollRect; }
    int32_t viewGridNum() const noexcept { return m_nViewGridNum; }
    bool isOutRangeRect() const noexcept { return m_isOutRangeRect; }
    const std::vector<ItemInfo>& usingItems() const noexcept { return m_listUsingItem; }
    size_t cachedItemCount() const noexcept { return m_CacheItem.size() - m_CacheHead; }

private:
    void OnScrollValueChanged(KilnEngine::Vector2 value);
    bool IsOutOfView(int32_t index, float contentX) const;
    float ItemX(int32_t index) const;
    int32_t FindAnchor(float contentX) const;
    void UpdateItems();
    void PlaceItem(int32_t index);
    ItemInfo TakeFreeItem();
    void Enqueue(ItemInfo item);
    void GiveBack(ItemInfo& item);
    void GiveBackAll(std::vector<ItemInfo>& items);
    void Relay(const DropCallback& callback, PointerEventData& eventData);

    bool m_isScrollRect = false;
    KilnEngine::Vector2 m_vecScrollSize;
    float m_fGridSizeX = 0.0f;
    float m_fGridSpace = 0.0f;
    int32_t m_nPaddingX = 0;
    int32_t m_nGridTotleCount = 0;
    int32_t m_nViewGridNum = 0;
    bool m_isOutRangeRect = false;
    KilnEngine::Ref<KilnEngine::SceneObject> m_objItem;
    RefreshFunc OnRefreshItemLua;
    std::vector<ItemInfo> m_listUsingItem;
    std::vector<ItemInfo> m_listSwapItem;
    // The free items, first out from m_CacheHead; kept in one vector whose
    // front is reused, so a warm strip allocates nothing while scrolling.
    std::vector<ItemInfo> m_CacheItem;
    size_t m_CacheHead = 0;
    bool m_Subscribed = false;
    std::exception_ptr m_RefreshError;
    std::vector<KilnEngine::EventSystems::RaycastResult> m_Hits;
    std::vector<KilnEngine::Ref<KilnEngine::SceneObject>> m_Targets;
};

} // namespace UC::ScrollRectDrag
