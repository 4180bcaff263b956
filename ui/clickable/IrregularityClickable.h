#pragma once
// UC.Clickable.IrregularityClickable: an image hit only where the 2D
// collider of its own object contains the event camera's world point
// (depth 0) under the pointer. Without an event camera (a canvas drawn over
// the screen) it is never hit.

#include "kiln/engine/ui/Image.h"

namespace KilnEngine {
class Collider2D;
}

namespace UC::Clickable {

class IrregularityClickable : public KilnEngine::UI::Image {
public:
    static constexpr const char* TypeName = "UC.Clickable.IrregularityClickable";

    // Found on first use, kept until destroyed.
    KilnEngine::Ref<KilnEngine::Collider2D> Collider();

    bool IsRaycastLocationValid(const KilnEngine::Vector2& screenPoint,
                                const KilnEngine::Ref<KilnEngine::Camera>& eventCamera) override;

private:
    KilnEngine::Ref<KilnEngine::Collider2D> m_Collider;
};

} // namespace UC::Clickable
