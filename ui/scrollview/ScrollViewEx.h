#pragma once
// UC.ScrollRect_.ScrollViewEx: a ScrollView over a window of at most
// pageSize items (50) of a longer data set. The caller's functions see data
// indexes (window start + view index). When the list is scrolled to the
// window's edge, outside a drag, the window moves by half a page and the
// content moves with it, so the item under the finger stays in place.

#include "ui/scrollview/ScrollView.h"

#include "kiln/engine/events/KilnAction.h"

#include <cstdint>

namespace UC::ScrollRect_ {

class ScrollViewEx : public ScrollView {
public:
    static constexpr const char* TypeName = "UC.ScrollRect_.ScrollViewEx";
    static constexpr int32_t kDefaultPageSize = 50;

    ScrollViewEx() = default;
    // Copies keep the page size; the window and functions start anew.
    ScrollViewEx(const ScrollViewEx& other);

    int32_t pageSize() const noexcept { return m_pageSize; }
    void set_pageSize(int32_t value) noexcept { m_pageSize = value; }
    // The data index of the window's first item.
    int32_t windowStart() const noexcept { return startOffset; }

    void SetUpdateFunc(UpdateFunc func) override;
    void SetItemSizeFunc(ItemSizeFunc func) override;
    void SetItemCountFunc(ItemCountFunc func) override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void RegisterSerialization();

protected:
    void InternalScrollTo(int32_t index) override;

private:
    int32_t RealCount();
    int32_t ViewCount();
    void OnValueChanged(KilnEngine::Vector2 value);
    // World position of the lower-left corner of view item index.
    KilnEngine::Vector3 ItemCornerWorld(int32_t index);

    int32_t m_pageSize = kDefaultPageSize;
    int32_t startOffset = 0;
    ItemCountFunc realItemCountFunc;
    bool canNextPage = false;
    bool reloadFlag = false;
    UpdateFunc m_RealUpdateFunc;
    ItemSizeFunc m_RealItemSizeFunc;
    KilnEngine::Events::KilnAction<KilnEngine::Vector2> m_OnValueChangedAction;
    bool m_Subscribed = false;
};

} // namespace UC::ScrollRect_
