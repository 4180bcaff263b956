/*
 * Flags driven values on rects and remembers each rect once, however often it is added, for the
 * later release.
 */
#include "kiln/engine/ui/DrivenRectTransformTracker.h"

#include "kiln/engine/ui/RectTransform.h"

namespace KilnEngine {

void DrivenRectTransformTracker::Add(const Ref<Object>& driver, const Ref<RectTransform>& rect,
                                     DrivenTransformProperties properties) {
    RectTransform* target = rect.TryGet();
    if (!target) return;
    // Bits add up over calls: AnchorMinX (256), then SizeDeltaX (4096), leaves 4352.
    target->SetDriven(driver, target->drivenProperties() | properties);
    for (const auto& known : m_Rects)
        if (known.Handle() == rect.Handle()) return;
    m_Rects.push_back(rect);
}

void DrivenRectTransformTracker::Clear() {
    // A rect destroyed since it was added is skipped.
    for (const auto& rect : m_Rects)
        if (RectTransform* target = rect.TryGet()) target->SetDriven(nullptr, DrivenTransformProperties::None);
    m_Rects.clear();
}

} // namespace KilnEngine
