#pragma once
// UC.Gradient.VerticalGradient: top colour on the top corners of every quad,
// bottom colour on the bottom ones, times each vertex's own colour. The
// setters only store: the change shows at the next rebuild.

#include "ui/gradient/UIGradientUtils.h"

#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/UIVertex.h"

#include <string_view>

namespace UC::Gradient {

class VerticalGradient : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UC.Gradient.VerticalGradient";

    VerticalGradient();

    KilnEngine::Color topColor() const noexcept { return m_TopColor; }
    void set_topColor(const KilnEngine::Color& value) noexcept { m_TopColor = value; }
    KilnEngine::Color bottomColor() const noexcept { return m_BottomColor; }
    void set_bottomColor(const KilnEngine::Color& value) noexcept { m_BottomColor = value; }
    void SetTopColor(float r, float g, float b, float a) noexcept { m_TopColor = {r, g, b, a}; }
    void SetTopColor(std::string_view hex);
    void SetTopColor32(float r, float g, float b, float a) noexcept;
    void SetBottomColor(float r, float g, float b, float a) noexcept { m_BottomColor = {r, g, b, a}; }
    void SetBottomColor(std::string_view hex);
    void SetBottomColor32(float r, float g, float b, float a) noexcept;

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    KilnEngine::Color m_TopColor = KilnEngine::Color::white();
    KilnEngine::Color m_BottomColor = KilnEngine::Color::white();
    UIGradientUtils::Matrix2x3 m_LocalPositionMatrix;
    KilnEngine::UIVertex m_VertexCached;
};

} // namespace UC::Gradient
