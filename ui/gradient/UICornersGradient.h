#pragma once
// UICornersGradient: four corner colours over the graphic's rectangle,
// blended by each vertex's place in it (not clamped: vertices outside the
// rectangle extrapolate), times each vertex's own colour.
// UITextCornersGradient: the same four colours on every quad's corners.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/BaseMeshEffect.h"

class UICornersGradient : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UICornersGradient";

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    KilnEngine::Color m_topLeftColor = KilnEngine::Color::white();
    KilnEngine::Color m_topRightColor = KilnEngine::Color::white();
    KilnEngine::Color m_bottomRightColor = KilnEngine::Color::white();
    KilnEngine::Color m_bottomLeftColor = KilnEngine::Color::white();
};

class UITextCornersGradient : public UICornersGradient {
public:
    static constexpr const char* TypeName = "UITextCornersGradient";

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;
};
