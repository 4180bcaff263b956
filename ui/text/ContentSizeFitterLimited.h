#pragma once
// KilnEngine.UI.ContentSizeFitterLimited: a content size fitter whose
// preferred width and height stop at m_maxWidth and m_maxHeight (0 or less:
// no limit). The minimum size is never limited.

#include "kiln/engine/ui/layout/ContentSizeFitter.h"

namespace KilnEngine::UI {

class ContentSizeFitterLimited : public ContentSizeFitter {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.ContentSizeFitterLimited";

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    float m_maxWidth = -1.0f;
    float m_maxHeight = -1.0f;

private:
    void FitAlongAxis(int axis);
};

} // namespace KilnEngine::UI
