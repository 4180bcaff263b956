#pragma once
// IClippable: something a rect mask clips (maskable graphics). The mask
// gives it the clip rect (in the space of its root canvas) and decides
// whether it is culled; RecalculateClipping makes it look for its mask again.
// IMaskable: something a stencil mask affects; RecalculateMasking makes it
// work out its stencil depth again.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"

namespace KilnEngine {
class RectTransform;
}

namespace KilnEngine::UI {

class IClippable {
public:
    virtual ~IClippable() = default;
    virtual void RecalculateClipping() = 0;
    virtual Ref<RectTransform> rectTransform() const = 0;
    // Culls when the clip rect is invalid or misses the clippable's rect.
    virtual void Cull(const Rect& clipRect, bool validRect) = 0;
    virtual void SetClipRect(const Rect& clipRect, bool validRect) = 0;
    virtual void SetClipSoftness(const Vector2& softness) = 0;
};

class IMaskable {
public:
    virtual ~IMaskable() = default;
    virtual void RecalculateMasking() = 0;
};

} // namespace KilnEngine::UI
