#pragma once
// RawImage: a UI graphic showing a whole texture (or the uvRect part of it)
// without a sprite: downloaded pictures, logos, render targets.

#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/ui/MaskableGraphic.h"

namespace KilnEngine::UI {

class RawImage : public MaskableGraphic {
public:
    static constexpr const char* TypeName = "KilnEngine.UI.RawImage";

    RawImage() = default;
    RawImage(const RawImage& other) = default;

    Ref<Texture2D> texture() const { return m_Texture; }
    void set_texture(const Ref<Texture2D>& value);
    // The part of the texture shown, in 0..1 texture coordinates.
    Rect uvRect() const noexcept { return m_UvRect; }
    void set_uvRect(const Rect& value);

    // Collapses the anchors to anchorMin and sizes the rect to the texture
    // pixels uvRect covers (rounded); nothing without a texture.
    void SetNativeSize() override;
    // The texture, else the material's, else white.
    Ref<Texture2D> mainTexture() const override;

protected:
    // One quad over the rect showing uvRect of the texture.
    void OnPopulateMesh(VertexHelper& vertices) override;

private:
    Ref<Texture2D> m_Texture;
    Rect m_UvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace KilnEngine::UI
