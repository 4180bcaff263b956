/*
 * Snaps a scroll view to evenly spaced pages and reports page changes. A drag or a call to
 * ScrollPageByIndex only chooses the target page, and Update then moves the position towards that
 * page's value step by step, unless a jump without animation sets it at once. Page values are
 * normalized scroll positions from 0 to 1. Report filters out repeats, so the callback runs only
 * when the page differs from the last one reported.
 */
#include "ui/scrollrectdrag/FlipPageCircularScrollView.h"

#include "startup/lua/LuaUtil.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/math/Vector3.h"

#include <algorithm>

namespace UC::ScrollRectDrag {

using namespace KilnEngine;

// The callback is not copied, so destroying one view doesn't dispose the function of the other.
// The drag and animation flags start from their defaults.
FlipPageCircularScrollView::FlipPageCircularScrollView(const FlipPageCircularScrollView& other)
    : ScrollRect(other),
      m_nListNum(other.m_nListNum),
      m_nNowIndex(other.m_nNowIndex),
      m_fSlideSpeed(other.m_fSlideSpeed),
      m_listPageValue(other.m_listPageValue),
      m_nLastIndex(other.m_nLastIndex),
      m_NeedDragDistance(other.m_NeedDragDistance) {}

void FlipPageCircularScrollView::CalculaScrollRectListNum(int32_t nNum) {
    m_nListNum = nNum;
    // A single page would divide by zero below, so the old table is kept for counts under 2.
    if (nNum < 2) return;
    m_listPageValue.resize(static_cast<size_t>(nNum));
    // Five pages give 0, 0.25, 0.5, 0.75 and 1.
    for (int32_t i = 0; i < nNum; ++i)
        m_listPageValue[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(nNum - 1);
}

int32_t FlipPageCircularScrollView::ClampPage(int32_t index) const {
    // The inner max keeps the upper bound at 0 for an empty view, as clamp needs a range that
    // isn't reversed.
    return std::clamp(index, 0, std::max(m_nListNum - 1, 0));
}

float FlipPageCircularScrollView::PageValue(int32_t index) const {
    if (m_listPageValue.empty()) return 0.0f;
    return m_listPageValue[static_cast<size_t>(std::clamp(index, 0, static_cast<int32_t>(m_listPageValue.size()) - 1))];
}

float FlipPageCircularScrollView::Position() const {
    return vertical() ? verticalNormalizedPosition() : horizontalNormalizedPosition();
}

void FlipPageCircularScrollView::SetPosition(float value) {
    if (vertical()) set_verticalNormalizedPosition(value);
    else set_horizontalNormalizedPosition(value);
}

void FlipPageCircularScrollView::Report(int32_t page) {
    if (page == m_nLastIndex) return;
    // Stored before the call, so a callback that selects the same page again doesn't trigger a
    // second report.
    m_nLastIndex = page;
    if (onFlipPageCallBack) onFlipPageCallBack(page);
}

void FlipPageCircularScrollView::ScrollPageByIndex(int32_t index, bool needAni) {
    const int32_t page = ClampPage(index);
    m_nNowIndex = page;
    Report(page);
    if (needAni) m_needAni = true;
    else SetPosition(PageValue(page));
}

void FlipPageCircularScrollView::SlideStep() {
    const float current = Position();
    // Covers a share of the remaining distance, so the slide slows down near its target. At speed
    // 20 and a frame of 0.02 seconds the share is 0.4: from 0 towards 0.5 the position goes to
    // 0.2, then 0.32. The cap of 1 prevents overshooting after a long frame.
    const float fraction = std::min(Time::deltaTime() * m_fSlideSpeed, 1.0f);
    SetPosition(current + (PageValue(m_nNowIndex) - current) * fraction);
}

void FlipPageCircularScrollView::Update() {
    if (!m_isDraging) SlideStep();
    if (m_needAni) SlideStep();
}

void FlipPageCircularScrollView::OnBeginDrag(PointerEventData& eventData) {
    if (m_nListNum <= 1) return;
    ScrollRect::OnBeginDrag(eventData);
    m_isDraging = true;
}

void FlipPageCircularScrollView::OnEndDrag(PointerEventData& eventData) {
    if (m_nListNum <= 1) return;
    m_needAni = false;
    ScrollRect::OnEndDrag(eventData);
    m_isDraging = false;
    m_CurrentDragDistance = 100.0f * Vector3::Distance(eventData.pointerPressRaycast.worldPosition,
                                                       eventData.pointerCurrentRaycast.worldPosition);
    // Too short a drag keeps the page, and Update slides the view back to it. A world distance of
    // 0.5 counts as 50.
    if (m_CurrentDragDistance < m_NeedDragDistance) return;
    const float current = Position();
    const float value = PageValue(m_nNowIndex);
    int32_t page = ClampPage(m_nNowIndex);
    // Only the side of the page value matters, not how far the view moved. On page 1 of five, at
    // 0.25, letting go at 0.9 still leads to page 2.
    if (current > value) ++page;
    else if (current < value) --page;
    // Pulling beyond the first or last page stays on that page, and Report then has nothing new to
    // tell.
    page = ClampPage(page);
    m_nNowIndex = page;
    Report(page);
}

void FlipPageCircularScrollView::OnDestroy() {
    ScrollRect::OnDestroy();
    LuaFramework::LuaUtil::Dispose(onFlipPageCallBack);
    // Cleared so that a later Report finds no callback instead of a disposed one.
    onFlipPageCallBack = {};
}

} // namespace UC::ScrollRectDrag
