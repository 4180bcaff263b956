#include "kiln/engine/assets/Sprite.h"

#include "kiln/base/Exceptions.h"

#include <cmath>
#include <string>

namespace KilnEngine {

namespace {
void Validate(const Ref<Texture2D>& texture, const Rect& rect, float pixelsPerUnit) {
    if (!texture) throw System::ArgumentNullException("Sprite.Create: texture is null");
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height);
    if (!finite || rect.width <= 0.0f || rect.height <= 0.0f || rect.x < 0.0f || rect.y < 0.0f ||
        rect.xMax() > w || rect.yMax() > h)
        throw System::ArgumentException("Sprite.Create: rectangle (" + std::to_string(rect.x) + ", " +
                                        std::to_string(rect.y) + ", " + std::to_string(rect.width) + ", " +
                                        std::to_string(rect.height) + ") is not inside texture '" +
                                        texture->name() + "' (" + std::to_string(texture->width()) + "x" +
                                        std::to_string(texture->height()) + ")");
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit))
        throw System::ArgumentException("Sprite.Create: pixelsPerUnit must be positive");
}
} // namespace

Sprite::Sprite(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : m_Texture(texture), m_Rect(rect), m_Pivot(pivot), m_PixelsPerUnit(pixelsPerUnit) {
    Validate(texture, rect, pixelsPerUnit);
}

Ref<Sprite> Sprite::Create(const Ref<Texture2D>& texture, const Rect& rect, const Vector2& pivot,
                           float pixelsPerUnit) {
    Validate(texture, rect, pixelsPerUnit); // before anything is registered
    return Object::Create<Sprite>(texture, rect, pivot, pixelsPerUnit);
}

} // namespace KilnEngine
