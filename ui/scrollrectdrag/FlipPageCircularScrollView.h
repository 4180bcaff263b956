#pragma once
// UC.ScrollRectDrag.FlipPageCircularScrollView: a scroll view that snaps to
// one of n evenly spaced pages, flips at most one page per drag once the
// drag was long enough (NeedDragDistance, in hundredths of world units),
// and reports each new page to onFlipPageCallBack.
//
// Every page read is clamped to the pages there are (none reads as page 0),
// so a view used before CalculaScrollRectListNum, or after the count
// shrank, snaps to a real page.

#include "kiln/base/Delegate.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <cstdint>
#include <vector>

namespace UC::ScrollRectDrag {

class FlipPageCircularScrollView : public KilnEngine::UI::ScrollRect {
public:
    static constexpr const char* TypeName = "UC.ScrollRectDrag.FlipPageCircularScrollView";
    using PointerEventData = KilnEngine::EventSystems::PointerEventData;

    System::Action<int32_t> onFlipPageCallBack;

    FlipPageCircularScrollView() = default;
    FlipPageCircularScrollView(const FlipPageCircularScrollView& other);

    void CalculaScrollRectListNum(int32_t nNum);
    void ScrollPageByIndex(int32_t index, bool needAni);
    float NeedDragDistance() const noexcept { return m_NeedDragDistance; }
    void set_NeedDragDistance(float value) noexcept { m_NeedDragDistance = value; }
    float slideSpeed() const noexcept { return m_fSlideSpeed; }
    void set_slideSpeed(float value) noexcept { m_fSlideSpeed = value; }

    int32_t listNum() const noexcept { return m_nListNum; }
    int32_t nowIndex() const noexcept { return m_nNowIndex; }
    const std::vector<float>& pageValues() const noexcept { return m_listPageValue; }

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void Update() override;
    void OnDestroy() override;

private:
    int32_t ClampPage(int32_t index) const;
    float PageValue(int32_t index) const;
    float Position() const;
    void SetPosition(float value);
    void SlideStep();
    void Report(int32_t page);

    int32_t m_nListNum = 0;
    int32_t m_nNowIndex = 0;
    float m_fSlideSpeed = 20.0f;
    std::vector<float> m_listPageValue{0.0f};
    int32_t m_nLastIndex = 0;
    bool m_isDraging = true;
    float m_CurrentDragDistance = 0.0f;
    float m_NeedDragDistance = 0.0f;
    bool m_needAni = false;
};

} // namespace UC::ScrollRectDrag
