#pragma once
// Shadow: draws the graphic's mesh a second time, moved by effectDistance
// and tinted with effectColor, beneath the graphic (the copy comes first in
// the stream). With useGraphicAlpha the copy's alpha is effectColor's times
// each vertex's own. Outline draws four such copies, one per diagonal.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/UIVertex.h"

#include <vector>

namespace KilnEngine::UI {

class Shadow : public BaseMeshEffect {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Shadow";
    // Larger distances are clamped, as the engine limits them.
    static constexpr float MaxEffectDistance = 600.0f;

    Shadow() = default;
    Shadow(const Shadow& other)
        : BaseMeshEffect(other),
          m_EffectColor(other.m_EffectColor),
          m_EffectDistance(other.m_EffectDistance),
          m_UseGraphicAlpha(other.m_UseGraphicAlpha) {}

    Color effectColor() const noexcept { return m_EffectColor; }
    void set_effectColor(const Color& value);
    Vector2 effectDistance() const noexcept { return m_EffectDistance; }
    void set_effectDistance(const Vector2& value);
    bool useGraphicAlpha() const noexcept { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    void ModifyMesh(VertexHelper& vertices) override;

protected:
    // Appends a shifted copy of verts[start, end) in `color` and moves the
    // originals behind it (the copies take their places).
    void ApplyShadow(std::vector<UIVertex>& verts, const Color32& color, size_t start, size_t end, float x, float y);

    std::vector<UIVertex> m_Stream;

private:
    Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 m_EffectDistance{1.0f, -1.0f};
    bool m_UseGraphicAlpha = true;
};

class Outline : public Shadow {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.Outline";
    void ModifyMesh(VertexHelper& vertices) override;
};

} // namespace KilnEngine::UI
