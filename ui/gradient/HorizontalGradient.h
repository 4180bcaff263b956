#pragma once
// UC.Gradient.HorizontalGradient: left colour at the mesh's leftmost vertex,
// right colour at its rightmost, across the box of all vertices, times each
// vertex's own colour. The setters only store: the change shows at the next
// rebuild.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/UIVertex.h"

#include <string_view>

namespace UC::Gradient {

class HorizontalGradient : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UC.Gradient.HorizontalGradient";

    KilnEngine::Color leftColor() const noexcept { return m_LeftColor; }
    void set_leftColor(const KilnEngine::Color& value) noexcept { m_LeftColor = value; }
    KilnEngine::Color rightColor() const noexcept { return m_RightColor; }
    void set_rightColor(const KilnEngine::Color& value) noexcept { m_RightColor = value; }
    void SetLeftColor(float r, float g, float b, float a) noexcept { m_LeftColor = {r, g, b, a}; }
    void SetLeftColor(std::string_view hex);
    void SetLeftColor32(float r, float g, float b, float a) noexcept;
    void SetRightColor(float r, float g, float b, float a) noexcept { m_RightColor = {r, g, b, a}; }
    void SetRightColor(std::string_view hex);
    void SetRightColor32(float r, float g, float b, float a) noexcept;

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    KilnEngine::Color m_LeftColor = KilnEngine::Color::white();
    KilnEngine::Color m_RightColor = KilnEngine::Color::white();
    KilnEngine::Rect m_RectCached;
    KilnEngine::UIVertex m_VertexCached;
};

} // namespace UC::Gradient
