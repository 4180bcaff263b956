#pragma once
// DrivenRectTransformTracker: the record a layout component keeps of the
// RectTransform values it drives (a fitter drives a size, a group its
// children's anchors and positions). Add marks the values on the rect
// (RectTransform::drivenProperties / drivenByObject); Clear releases every
// rect it marked. It changes no value itself.

#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <vector>

namespace KilnEngine {

class RectTransform;

// Bits as the engine numbers them.
enum class DrivenTransformProperties : int32_t {
    None = 0,
    All = -1,
    AnchoredPositionX = 2,
    AnchoredPositionY = 4,
    AnchoredPositionZ = 8,
    Rotation = 16,
    ScaleX = 32,
    ScaleY = 64,
    ScaleZ = 128,
    AnchorMinX = 256,
    AnchorMinY = 512,
    AnchorMaxX = 1024,
    AnchorMaxY = 2048,
    SizeDeltaX = 4096,
    SizeDeltaY = 8192,
    PivotX = 16384,
    PivotY = 32768,
    AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
    AnchoredPosition3D = AnchoredPosition | AnchoredPositionZ,
    Scale = ScaleX | ScaleY | ScaleZ,
    AnchorMin = AnchorMinX | AnchorMinY,
    AnchorMax = AnchorMaxX | AnchorMaxY,
    Anchors = AnchorMin | AnchorMax,
    SizeDelta = SizeDeltaX | SizeDeltaY,
    Pivot = PivotX | PivotY,
};

constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr DrivenTransformProperties operator&(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}

class DrivenRectTransformTracker {
public:
    DrivenRectTransformTracker() = default;
    // A copy (Instantiate) drives nothing until its owner adds again.
    DrivenRectTransformTracker(const DrivenRectTransformTracker&) {}
    DrivenRectTransformTracker& operator=(const DrivenRectTransformTracker&) { return *this; }

    void Add(const Ref<Object>& driver, const Ref<RectTransform>& rect, DrivenTransformProperties properties);
    void Clear();
    size_t count() const noexcept { return m_Rects.size(); }

private:
    std::vector<Ref<RectTransform>> m_Rects;
};

} // namespace KilnEngine
