/*
 * Converts between screen pixels, world space and a rect's local space, and builds hit testing,
 * pixel snapping, layout mirroring and bounding boxes on those conversions. The hit test is a
 * chain: a screen point becomes a ray, the ray is cut with the rect's plane, the hit is taken into
 * local space and compared with the rect's edges. A failure at one step is passed up as false. No
 * state is kept between calls, so the only lasting effects are the layout values written by the
 * two flip methods.
 */
#include "kiln/engine/ui/RectTransformUtility.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/RectTransform.h"

#include <cmath>

namespace KilnEngine {

namespace {
// How far in front of the screen an overlay ray starts.
constexpr float kOverlayRayStart = 100.0f;

// The root canvas decides, not the one passed in. Null comes back for overlay mode, for a canvas
// without a root and for a root whose camera is not set, and SnapWorld then treats world units as
// pixels.
const Camera* CameraOf(const Canvas& canvas) {
    const Ref<Canvas> root = canvas.rootCanvas();
    if (!root || root->renderMode() == RenderMode::ScreenSpaceOverlay) return nullptr;
    return root->worldCamera().TryGet();
}

// Rounds in screen space and keeps the screen depth, so the way back through the camera lands at
// the same distance from it. Without a camera (10.4, 20.6, 5) becomes (10, 21, 5).
Vector3 SnapWorld(const Vector3& world, const Camera* camera) {
    if (!camera) return Vector3(std::round(world.x), std::round(world.y), world.z);
    const Vector3 screen = camera->WorldToScreenPoint(world);
    return camera->ScreenToWorldPoint(Vector3(std::round(screen.x), std::round(screen.y), screen.z));
}

// Walks the tree depth first and goes on below nodes that have no RectTransform, so rects under
// plain transforms count too.
void Collect(const Transform& root, const SceneObject* node, bool& any, Bounds& box) {
    if (const auto* rect = ComponentCast<const RectTransform>(node->RawTransform())) {
        for (const Vector3& corner : rect->GetWorldCorners()) {
            const Vector3 local = root.InverseTransformPoint(corner);
            // The first corner seeds the box. Growing a default box instead could take in a point
            // that belongs to no rect.
            if (!any) {
                box = Bounds(local, Vector3::zero());
                any = true;
            } else {
                box.Encapsulate(local);
            }
        }
    }
    for (size_t i = 0; i < node->RawChildCount(); ++i) Collect(root, node->RawChild(i), any, box);
}
} // namespace

Ray RectTransformUtility::ScreenPointToRay(const Ref<Camera>& camera, const Vector2& screenPoint) {
    if (const Camera* cam = camera.TryGet()) return cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    return Ray(Vector3(screenPoint.x, screenPoint.y, -kOverlayRayStart), Vector3::forward());
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                                              const Ref<Camera>& camera, Vector3& worldPoint) {
    worldPoint = Vector3::zero();
    const RectTransform* target = rect.TryGet();
    if (!target) return false;
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // The sign of the normal does not matter, as it appears in both dot products and cancels in
    // the division. For an unrotated overlay rect at z 0 the ray starts at z -100, facing is -1
    // and the other product is -100, so the distance is 100 and the hit lies at z 0.
    const Vector3 normal = target->rotation() * Vector3::back();
    const float facing = Vector3::Dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f) return false;
    const float distance = Vector3::Dot(target->position() - ray.origin, normal) / facing;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                                              const Ref<Camera>& camera, Vector2& localPoint) {
    localPoint = Vector2::zero();
    Vector3 world;
    // This call also rejects a null rect, which is why rect can be dereferenced below without a
    // check of its own.
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    localPoint = Vector2(rect->InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                                        const Ref<Camera>& camera, const Vector4& offset) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    const Rect r = rect->rect();
    // The offsets move each edge inward: with xMin -50 and offset.x 10, a point needs x of at
    // least -40 to count as inside.
    return local.x >= r.xMin() + offset.x && local.y >= r.yMin() + offset.y && local.x <= r.xMax() - offset.z &&
           local.y <= r.yMax() - offset.w;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Ref<Camera>& camera, const Vector3& worldPoint) {
    if (const Camera* cam = camera.TryGet()) return Vector2(cam->WorldToScreenPoint(worldPoint));
    return Vector2(worldPoint.x, worldPoint.y);
}

// The point goes from local to world space, is snapped there and comes back. Local z starts at 0
// and is dropped from the result.
Vector2 RectTransformUtility::PixelAdjustPoint(const Vector2& point, const Transform& element, const Canvas& canvas) {
    const Camera* camera = CameraOf(canvas);
    const Vector3 world = element.TransformPoint(Vector3(point.x, point.y, 0.0f));
    return Vector2(element.InverseTransformPoint(SnapWorld(world, camera)));
}

// The two corners are rounded independently, so the size can change as well as the place: unscaled
// overlay edges at 0.3 and 10.7 snap to 0 and 11, and a width of 10.4 becomes 11.
Rect RectTransformUtility::PixelAdjustRect(const RectTransform& rect, const Canvas& canvas) {
    const Rect r = rect.rect();
    const Vector2 lo = PixelAdjustPoint(r.min(), rect, canvas);
    const Vector2 hi = PixelAdjustPoint(r.max(), rect, canvas);
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

void RectTransformUtility::FlipLayoutOnAxis(const Ref<RectTransform>& rect, int axis, bool keepPositioning,
                                            bool recursive) {
    RectTransform* target = rect.TryGet();
    if (!target || axis < 0 || axis > 1) return;
    if (recursive) {
        // Children are flipped with keepPositioning false whatever the caller passed, so they are
        // mirrored inside their parent even when the parent itself stays put.
        for (const Ref<Transform>& child : *target)
            if (Ref<RectTransform> childRect = child.Cast<RectTransform>()) FlipLayoutOnAxis(childRect, axis, false, true);
    }
    Vector2 pivot = target->pivot();
    pivot[axis] = 1.0f - pivot[axis];
    target->set_pivot(pivot);
    if (keepPositioning) return;
    Vector2 anchored = target->anchoredPosition();
    anchored[axis] = -anchored[axis];
    Vector2 anchorMin = target->anchorMin();
    Vector2 anchorMax = target->anchorMax();
    // The mirrored minimum comes from the old maximum and the other way round, so the old minimum
    // is saved before it is overwritten. Anchors 0 and 0.3 become 0.7 and 1, which keeps min below
    // max.
    const float oldMin = anchorMin[axis];
    anchorMin[axis] = 1.0f - anchorMax[axis];
    anchorMax[axis] = 1.0f - oldMin;
    target->set_anchorMin(anchorMin);
    target->set_anchorMax(anchorMax);
    target->set_anchoredPosition(anchored);
}

void RectTransformUtility::FlipLayoutAxes(const Ref<RectTransform>& rect, bool keepPositioning, bool recursive) {
    RectTransform* target = rect.TryGet();
    if (!target) return;
    if (recursive) {
        for (const Ref<Transform>& child : *target)
            if (Ref<RectTransform> childRect = child.Cast<RectTransform>()) FlipLayoutAxes(childRect, false, true);
    }
    const auto swap = [](Vector2 v) { return Vector2(v.y, v.x); };
    target->set_pivot(swap(target->pivot()));
    // The size is swapped even with keepPositioning; only the anchors and the anchored position
    // are left alone in that case.
    target->set_sizeDelta(swap(target->sizeDelta()));
    if (keepPositioning) return;
    // All three values are read before the first one is written, so no setter can influence what
    // the others are swapped from.
    const Vector2 anchorMin = swap(target->anchorMin());
    const Vector2 anchorMax = swap(target->anchorMax());
    const Vector2 anchored = swap(target->anchoredPosition());
    target->set_anchorMin(anchorMin);
    target->set_anchorMax(anchorMax);
    target->set_anchoredPosition(anchored);
}

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const Transform& root, const Transform& child) {
    bool any = false;
    Bounds box;
    // If no rect is found, or child has no owner, the default Bounds is returned, and the caller
    // gets no separate sign of that.
    if (const SceneObject* node = child.Owner()) Collect(root, node, any, box);
    return box;
}

} // namespace KilnEngine
