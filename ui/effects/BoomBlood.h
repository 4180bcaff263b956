#pragma once
// BoomBlood: hands the fill-bar material ("BoomBlood.mat", loaded once per
// component) its two fill fractions in uv1 of every vertex.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/ui/BaseMeshEffect.h"

class BoomBlood : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "BoomBlood";
    static constexpr const char* kMaterialPath = "Arts/effect/material/runtime/BoomBlood.mat";

    float RedFill() const noexcept { return m_redFill; }
    void set_RedFill(float value);
    float BlueFill() const noexcept { return m_blueFill; }
    void set_BlueFill(float value);

    void Awake() override;
    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

private:
    float m_redFill = 0.5f;
    float m_blueFill = 0.5f;
    KilnEngine::Ref<KilnEngine::Material> m_mat;
};
