#pragma once
// UIGradient: two colours over the graphic's rectangle at an angle (colour 2
// at the start, colour 1 at the end: bottom to top at 0 degrees), times each
// vertex's own colour. An intensity above 1 blends by the angle; at or
// below 1 the angle is ignored and the blend runs from the lowest to the
// highest vertex, steepened by 1 / intensity around the middle. Intensities
// the steepening can't take (0.5, at or below 0, NaN) leave the colours as
// they are, with one warning per component.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/UIMeshStreams.h"
#include "kiln/engine/ui/UIVertex.h"

#include <vector>

class UIGradient : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UIGradient";

    void SetColor1(float r, float g, float b, float a) noexcept { m_color1 = {r, g, b, a}; }
    void SetColor2(float r, float g, float b, float a) noexcept { m_color2 = {r, g, b, a}; }

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    KilnEngine::Color m_color1 = KilnEngine::Color::white();
    KilnEngine::Color m_color2 = KilnEngine::Color::white();
    float m_angle = 0.0f;
    bool m_ignoreRatio = true;
    float gradientIntensity = 1.1f;
    // Kept for scripts that read it; the rebuild does not copy the mesh here.
    std::vector<KilnEngine::UIVertex> Vertices;

private:
    void ByAngle(KilnEngine::UIMeshStreams& mesh);
    void ByHeight(KilnEngine::UIMeshStreams& mesh);
    bool m_WarnedIntensity = false;
};
