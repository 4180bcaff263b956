#pragma once
// UITextGradient: the two-colour gradient of UIGradient at an angle, over
// every quad (each glyph carries the whole gradient), times each vertex's
// own colour.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/BaseMeshEffect.h"

class UITextGradient : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UITextGradient";

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    KilnEngine::Color m_color1 = KilnEngine::Color::white();
    KilnEngine::Color m_color2 = KilnEngine::Color::white();
    float m_angle = 0.0f;
};
