/*
 * Shows a long list with a handful of row objects that are moved and refilled as the view scrolls.
 * Changes of count, scroll position or view size end up in Layout, which works out the visible
 * index range, makes missing rows, places them and asks the refresher to fill those whose index
 * changed. Init has to come first, since rows laid out without a refresher stay unfilled.
 */
#include "ui/diagnostics/LogListStandIn.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine {

void LogListStandIn::Init(RowRefresher refresher) {
    m_Refresher = std::move(refresher);
    if (SceneObject* cell = _cellTemplate.TryGet()) cell->SetActive(false);
    SetDataCount(0, true);
}

void LogListStandIn::SetDataCount(int num, bool refreshAll) {
    m_Count = std::max(num, 0);
    UI::ScrollRect* scroll = _scrollRect.TryGet();
    if (!scroll) return;
    if (RectTransform* content = scroll->content().TryGet()) {
        // The content is as tall as the whole list, so 1000 rows of 40 give 40000 and the scroll
        // range fits rows that have no object yet.
        const float height = _cellHeight * static_cast<float>(m_Count);
        content->set_sizeDelta({content->sizeDelta().x, height});
    }
    Layout(refreshAll);
}

float LogListStandIn::verticalNormalizedPosition() const {
    const UI::ScrollRect* scroll = _scrollRect.TryGet();
    return scroll ? scroll->verticalNormalizedPosition() : 0.0f;
}

void LogListStandIn::set_verticalNormalizedPosition(float value) {
    UI::ScrollRect* scroll = _scrollRect.TryGet();
    if (!scroll) return;
    scroll->set_verticalNormalizedPosition(value);
    Layout(false);
}

void LogListStandIn::LateUpdate() {
    const UI::ScrollRect* scroll = _scrollRect.TryGet();
    if (!scroll) return;
    const RectTransform* content = scroll->content().TryGet();
    const RectTransform* view = scroll->viewRect().TryGet();
    if (!content || !view) return;
    if (content->anchoredPosition() != m_LastContentPosition || view->rect().height != m_LastViewHeight)
        Layout(false);
}

void LogListStandIn::Layout(bool refreshAll) {
    UI::ScrollRect* scroll = _scrollRect.TryGet();
    const SceneObject* cell = _cellTemplate.TryGet();
    if (!scroll || !cell || _cellHeight <= 0.0f) return;
    RectTransform* content = scroll->content().TryGet();
    const RectTransform* view = scroll->viewRect().TryGet();
    if (!content || !view) return;
    // Recorded here, so LateUpdate does not lay out again for a position this call has already
    // handled.
    m_LastContentPosition = content->anchoredPosition();
    m_LastViewHeight = view->rect().height;

    // The content hangs from the view's top: scrolling down raises it.
    const float offset = std::max(m_LastContentPosition.y, 0.0f);
    const int first = static_cast<int>(std::floor(offset / _cellHeight));
    // A view 200 high over rows of 40 needs 5, plus one because a scrolled view cuts into a row at
    // both ends: at offset 100 it shows part of row 2 through part of row 7.
    const size_t slots = static_cast<size_t>(std::ceil(std::max(m_LastViewHeight, 0.0f) / _cellHeight)) + 1;
    // Rows are added and not removed; if the view shrinks, the spare ones are hidden by the last
    // loop.
    while (m_Rows.size() < slots) {
        Ref<SceneObject> row = Object::Instantiate(_cellTemplate, content->transform());
        if (RectTransform* rect = row->GetComponent<RectTransform>().TryGet()) {
            rect->set_anchorMin({0.0f, 1.0f});
            rect->set_anchorMax({1.0f, 1.0f});
            rect->set_pivot({0.5f, 1.0f});
            rect->set_sizeDelta({0.0f, _cellHeight});
        }
        m_Rows.push_back(row);
        // No index is -1, so the row is filled the first time it is shown.
        m_Bound.push_back(-1);
    }
    // Each index has its slot (index mod slots), so a row keeps its entry
    // while it stays in view.
    std::vector<bool> used(m_Rows.size(), false);
    for (size_t k = 0; k < slots; ++k) {
        const int index = first + static_cast<int>(k);
        if (index >= m_Count) break;
        // With 6 slots, scrolling from first index 2 to 3 frees slot 2, and index 8 takes it while
        // 3 to 7 stay put.
        const size_t slot = static_cast<size_t>(index) % slots;
        used[slot] = true;
        SceneObject* row = m_Rows[slot].TryGet();
        if (!row) continue;
        if (RectTransform* rect = row->GetComponent<RectTransform>().TryGet())
            rect->set_anchoredPosition({0.0f, -_cellHeight * static_cast<float>(index)});
        if (!row->activeSelf()) row->SetActive(true);
        if (refreshAll || m_Bound[slot] != index) {
            m_Bound[slot] = index;
            if (m_Refresher) m_Refresher(m_Rows[slot], index);
        }
    }
    for (size_t slot = 0; slot < m_Rows.size(); ++slot) {
        if (used[slot]) continue;
        // Forgetting the index forces a refill when the row is shown again, as its entry may have
        // changed while it was hidden.
        m_Bound[slot] = -1;
        if (SceneObject* row = m_Rows[slot].TryGet(); row && row->activeSelf()) row->SetActive(false);
    }
}

void LogListStandIn::RemapReferences(const ObjectRemap& remap) {
    MonoBehaviour::RemapReferences(remap);
    ComponentSerialization::RemapReferences(*this, remap);
}

void LogListStandIn::RegisterSerialization() {
    using S = ComponentSerialization;
    using T = LogListStandIn;
    S::Register<T>(TypeName, S::Field<T>("_scrollRect", &T::_scrollRect), S::Field<T>("_cellTemplate", &T::_cellTemplate),
                   S::Field<T>("_cellHeight", &T::_cellHeight));
}

} // namespace KilnEngine
