#pragma once
// UC.UI_.UIShadow: the mesh drawn twice, a tinted copy moved by ShadowPos
// first and the untouched mesh after it. The shadow's alpha is the colour's
// times each vertex's own, and its uv3 is cleared so an outline shader on
// the same graphic draws no outline around it. The setters only store.
// The copy shares the graphic's triangle list, so the mesh holds its
// corners twice (not the six a quad's triangle stream would).

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/UIVertex.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace UC::UI_ {

class UIShadow : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UC.UI_.UIShadow";

    void SetColor(float r, float g, float b, float a) noexcept { ShadowColor = {r, g, b, a}; }
    void SetColor(std::string_view hex);
    void ApplyShadow(std::vector<KilnEngine::UIVertex>& verts, const KilnEngine::Color& color, size_t start,
                     size_t end, float x, float y);

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    KilnEngine::Color ShadowColor{0.0f, 0.0f, 0.0f, 0.5f};
    KilnEngine::Vector2 ShadowPos{1.0f, -1.0f};

private:
    std::vector<KilnEngine::UIVertex> m_VetexList;
    std::vector<int32_t> m_Indices;
};

} // namespace UC::UI_
