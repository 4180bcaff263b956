#pragma once
// RectTransformUtility: conversions between screen points and UI rects,
// pixel snapping and layout flips.
//
// Screen points are pixels with the origin at the bottom-left. `camera` is
// the camera a canvas renders with; null means a screen-space overlay
// canvas, whose world space is the screen itself.

#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Bounds.h"
#include "kiln/engine/math/Ray.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"

namespace KilnEngine {

class Camera;
class Canvas;
class RectTransform;
class Transform;

class RectTransformUtility {
public:
    static Ray ScreenPointToRay(const Ref<Camera>& camera, const Vector2& screenPoint);
    // The point of the rect's plane under the screen point; false when the
    // ray runs parallel to the plane.
    static bool ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                                   const Ref<Camera>& camera, Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                                   const Ref<Camera>& camera, Vector2& localPoint);
    // Inside the rect (edges included); `offset` (left, bottom, right, top)
    // shrinks it, negative values grow it.
    static bool RectangleContainsScreenPoint(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                             const Ref<Camera>& camera = nullptr, const Vector4& offset = {});
    static Vector2 WorldToScreenPoint(const Ref<Camera>& camera, const Vector3& worldPoint);

    // A point of the element (its local space) moved onto the nearest whole
    // screen pixel of the canvas.
    static Vector2 PixelAdjustPoint(const Vector2& point, const Transform& element, const Canvas& canvas);
    // The rect with both corners snapped (local space of the rect).
    static Rect PixelAdjustRect(const RectTransform& rect, const Canvas& canvas);

    // Mirrors the rect's layout along an axis (0 horizontal, 1 vertical), or
    // swaps the axes; `recursive` does the same for RectTransform children.
    static void FlipLayoutOnAxis(const Ref<RectTransform>& rect, int axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(const Ref<RectTransform>& rect, bool keepPositioning, bool recursive);

    // The box around the rects of `child` and its RectTransform descendants,
    // in the local space of `root`.
    static Bounds CalculateRelativeRectTransformBounds(const Transform& root, const Transform& child);
    static Bounds CalculateRelativeRectTransformBounds(const Transform& root) {
        return CalculateRelativeRectTransformBounds(root, root);
    }
};

} // namespace KilnEngine
