#pragma once
// SpriteRenderer: draws a sprite in the world at its transform, around the
// sprite's pivot, at the sprite's pixels per unit (Simple), or stretched to
// `size` (Sliced, Tiled: the sprite's borders keep their size). color tints
// it; flipX/flipY mirror it.

#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/render/Renderer.h"

namespace KilnEngine {

enum class SpriteDrawMode { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer : public Renderer {
public:
    static constexpr const char* TypeName = "KilnEngine.SpriteRenderer";

    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer& other) = default;

    Ref<Sprite> sprite() const { return m_Sprite; }
    void set_sprite(const Ref<Sprite>& value);
    Color color() const noexcept { return m_Color; }
    void set_color(const Color& value) noexcept { m_Color = value; }
    bool flipX() const noexcept { return m_FlipX; }
    void set_flipX(bool value) noexcept { m_FlipX = value; }
    bool flipY() const noexcept { return m_FlipY; }
    void set_flipY(bool value) noexcept { m_FlipY = value; }
    SpriteDrawMode drawMode() const noexcept { return m_DrawMode; }
    void set_drawMode(SpriteDrawMode value) noexcept { m_DrawMode = value; }
    // Drawing size in local units (Sliced, Tiled); the sprite's own when set.
    Vector2 size() const noexcept { return m_Size; }
    void set_size(const Vector2& value) noexcept { m_Size = value; }

    Bounds localBounds() const override;

private:
    Ref<Sprite> m_Sprite;
    Color m_Color = Color::white();
    bool m_FlipX = false;
    bool m_FlipY = false;
    SpriteDrawMode m_DrawMode = SpriteDrawMode::Simple;
    Vector2 m_Size{1.0f, 1.0f};
};

} // namespace KilnEngine
