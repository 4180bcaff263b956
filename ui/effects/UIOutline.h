#pragma once
// UC.UI_.UIOutline: an outline drawn by the shader "UI/Outline" (or, for
// emoji texts, "UI/OutlineEmoji"). Every triangle of the graphic grows by
// the outline width, its uv0 in proportion, and each vertex carries for the
// shader: its triangle's untouched texture rectangle (uv1 = min, uv2 = max),
// the width in texture units (uv3) and the outline colour in the tangent,
// counter-rotated against the element's rotation and divided by its scale
// relative to the root canvas. A disabled outline still writes the channels,
// with zero growth. The width scales with the screen against the 750 x 1334
// design size under a camera canvas, with the canvas scale under an overlay.
//
// Quality picks the shader variant by keyword; the three quality materials
// and the emoji material are made or loaded once and shared by every
// outline. Setting ForEmojiOnly or quality chooses the material; the outline
// repaints itself when its element moves, turns or scales.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/ui/BaseMeshEffect.h"
#include "kiln/engine/ui/UIVertex.h"

#include <string_view>
#include <vector>

namespace KilnEngine {
class Canvas;
}

namespace UC::UI_ {

class UIOutline : public KilnEngine::UI::BaseMeshEffect {
public:
    static constexpr const char* TypeName = "UC.UI_.UIOutline";

    enum class Quality { Low = 0, Middle = 1, Hight = 2 };

    static constexpr float ZERO_FACTOR = 0.00001f;
    static constexpr const char* kOutlineShader = "UI/Outline";
    static constexpr const char* kEmojiShader = "UI/OutlineEmoji";
    static constexpr const char* kKeyword8 = "_USE8NEIGHBOURHOOD_ON";
    static constexpr const char* kKeyword12 = "_USE12NEIGHBOURHOOD_ON";
    static constexpr const char* kEmojiMaterialPath = "Arts/effect/material/runtime/Mat_EmojiOutline.mat";
    // The design size the width follows under a camera.
    static constexpr float kDesignWidth = 750.0f;
    static constexpr float kDesignHeight = 1334.0f;

    // Read and written by scripts: the position offset is three widths.
    static inline bool EnablePosOffsetCode = false;

    KilnEngine::Color OutlineColor() const noexcept { return m_color; }
    void set_OutlineColor(const KilnEngine::Color& value);
    float OutlineWidth() const noexcept { return m_outlineWidth; }
    void set_OutlineWidth(float value);
    bool ForEmojiOnly() const noexcept { return m_forEmoji; }
    void set_ForEmojiOnly(bool value);
    Quality quality() const noexcept { return m_quality; }
    void set_quality(Quality value);
    void SetColor(float r, float g, float b, float a);
    void SetColor32(float r, float g, float b, float a);
    void SetColor(std::string_view hex);

    void Repain();
    KilnEngine::Ref<KilnEngine::Canvas> GetRootCanvas(bool forceUpdate);
    static float CorrectScale(float scale) { return scale == 0.0f ? ZERO_FACTOR : scale; }

    void ModifyMesh(KilnEngine::UI::VertexHelper& vertices) override;

    void Start() override;
    void Update() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;
    void OnRectTransformDimensionsChange() override;
    void OnCanvasGroupChanged() override;
    void OnDestroy() override;

    // The shared materials (tests start without them).
    static void ResetForTests();

    KilnEngine::Color m_color = KilnEngine::Color::white();
    float m_outlineWidth = 1.0f;
    bool m_forEmoji = false;
    Quality m_quality = Quality::Middle;

private:
    struct Triangle {
        KilnEngine::Vector2 centre;
        KilnEngine::Vector2 X, Y, UX, UY;
        KilnEngine::Vector4 uvMin, uvMax;
    };

    void UpdateMaterial();
    void EnsureChannels();
    void ProcessVertices(float width);
    void SetNewPosAndUV(KilnEngine::UIVertex& vertex, const Triangle& triangle, float width,
                        const KilnEngine::Vector4& texelWidth, float scaleX, const KilnEngine::Vector4& tangent) const;

    std::vector<KilnEngine::UIVertex> m_VetexList;
    KilnEngine::Vector3 lastScale;
    KilnEngine::Vector3 lastRotate;
    KilnEngine::Vector3 m_lastPos;
    KilnEngine::Ref<KilnEngine::Canvas> m_rootCanvas;
};

} // namespace UC::UI_
