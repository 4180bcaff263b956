#pragma once
// UIDynamicColor: a colour cycle scrolling along x. The colours are laid
// from Min to Max as last..first..last (2(n-1) segments); each vertex takes
// the blend at its x moved by UpdateValue (wrapped into Min..Max), replacing
// its own colour. While Speed is not 0 and there are two colours or more,
// UpdateValue grows by Speed every frame (not scaled by time) and the mesh
// is rebuilt; it starts again from 0 once it has run a whole range.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/ui/BaseMeshEffect.h"

#include <vector>

class UIDynamicColor : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UIDynamicColor";

    void ResetColors() { colors.clear(); }
    void AddColor(float r, float g, float b, float a) { colors.emplace_back(r, g, b, a); }
    void AddColor(const KilnEngine::Color& color) { colors.push_back(color); }
    void AddColor32(float r, float g, float b, float a);
    void SetVerticesDirty() { Refresh(); }

    void Update() override;
    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    std::vector<KilnEngine::Color> colors;
    float Min = -200.0f;
    float Max = 200.0f;
    float UpdateValue = 0.0f;
    float Speed = 0.0f;
};
