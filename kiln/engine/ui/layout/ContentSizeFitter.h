#pragma once
// ContentSizeFitter: sizes its own rect to the layout size of its content
// (the layout elements on its object: a text's preferred size, a group's
// totals), per axis: not at all, the min size or the preferred size. The
// size is set with the current anchors and marked as driven.

#include "kiln/engine/ui/DrivenRectTransformTracker.h"
#include "kiln/engine/ui/UIBehaviour.h"
#include "kiln/engine/ui/layout/ILayoutElement.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class ContentSizeFitter : public EventSystems::UIBehaviour, public ILayoutSelfController {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.ContentSizeFitter";

    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;
    ContentSizeFitter(const ContentSizeFitter& other)
        : UIBehaviour(other), m_HorizontalFit(other.m_HorizontalFit), m_VerticalFit(other.m_VerticalFit) {}

    FitMode horizontalFit() const noexcept { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode verticalFit() const noexcept { return m_VerticalFit; }
    void set_verticalFit(FitMode value);
    Ref<RectTransform> rectTransform() const;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    void SetDirty();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

protected:
    void HandleSelfFittingAlongAxis(int axis);

    DrivenRectTransformTracker m_Tracker;

private:
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
};

} // namespace KilnEngine::UI
