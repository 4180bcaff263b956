/*
 * Turns a pointer position into RaycastResults for the graphics under it on one canvas. Raycast
 * builds a ray from the event camera, or straight along z when there is none, and Candidate tests
 * graphics against it from the cheapest check to the dearest. Survivors are sorted by hierarchy
 * and then pass the facing, distance and blocker tests before being appended to the caller's list.
 * Without a camera, cached boxes from RefreshBoxes reject most misses before any ray maths. The
 * remembered canvas, the boxes and the scratch vectors live in the component between calls.
 */
#include "kiln/engine/ui/GraphicRaycaster.h"

#include "kiln/engine/Screen.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/GraphicRegistry.h"
#include "kiln/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace KilnEngine::UI {

namespace {

constexpr float kOverlayRayStart = 1000.0f;

// Linear search through the parent's children. A root gives 0, so roots can't be ordered by this
// and DrawsBefore falls back to instance ids for them.
size_t SiblingIndex(const SceneObject* node) {
    const SceneObject* parent = node->RawParent();
    if (!parent) return 0;
    for (size_t i = 0; i < parent->RawChildCount(); ++i)
        if (parent->RawChild(i) == node) return i;
    return 0;
}

// Pre-order: a drawn before b. Chains are reused buffers (main thread).
bool DrawsBefore(const SceneObject* a, const SceneObject* b) {
    static std::vector<const SceneObject*> chainA, chainB;
    chainA.clear();
    chainB.clear();
    for (const SceneObject* n = a; n; n = n->RawParent()) chainA.push_back(n);
    for (const SceneObject* n = b; n; n = n->RawParent()) chainB.push_back(n);
    // The chains run from node to root, so walking them backwards starts at the root and stops at
    // the first ancestor that differs. With root/panel/x and root/panel/y, x and y are compared by
    // their places under panel.
    auto ia = chainA.rbegin(), ib = chainB.rbegin();
    if (*ia != *ib) return a->GetInstanceID() < b->GetInstanceID(); // different roots
    while (ia != chainA.rend() && ib != chainB.rend() && *ia == *ib) {
        ++ia;
        ++ib;
    }
    // An ancestor draws before its descendants. For a == b both chains end together and this gives
    // false, which std::sort requires of its comparison.
    if (ia == chainA.rend()) return ib != chainB.rend(); // a is an ancestor of b
    if (ib == chainB.rend()) return false;
    return SiblingIndex(*ia) < SiblingIndex(*ib);
}

// Where the ray meets the rect's plane, in the rect's local space.
bool LocalPointOnRect(const RectTransform& rect, const Ray& ray, Vector2& local, Vector3& world) {
    // The sign of the normal doesn't matter, as it cancels in the division: a rect at z 5 and a
    // forward ray from z -1000 give -1005 / -1 = 1005. A ray nearly parallel to the plane is
    // refused, leaving local and world unset. The distance may be negative here; Raycast drops
    // such hits later when a camera is used.
    const Vector3 normal = rect.rotation() * Vector3::back();
    const float facing = Vector3::Dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f) return false;
    const float distance = Vector3::Dot(rect.position() - ray.origin, normal) / facing;
    world = ray.GetPoint(distance);
    local = Vector2(rect.InverseTransformPoint(world));
    return true;
}

// Edges count as inside. Positive padding shrinks the area and negative padding grows it: for x
// from 0 to 100, pad.x = 10 starts it at 10, and pad.x = -10 starts it at -10.
bool Contains(const Rect& r, const Vector2& p, const Vector4& pad) {
    return p.x >= r.xMin() + pad.x && p.y >= r.yMin() + pad.y && p.x <= r.xMax() - pad.z && p.y <= r.yMax() - pad.w;
}

} // namespace

// Copies the settings only. The remembered canvas and boxes belong to the other object, so the
// copy starts without them and finds its own.
GraphicRaycaster::GraphicRaycaster(const GraphicRaycaster& other)
    : BaseRaycaster(other), m_IgnoreReversedGraphics(other.m_IgnoreReversedGraphics),
      m_BlockingObjects(other.m_BlockingObjects), m_BlockingMask(other.m_BlockingMask) {}

const Canvas* GraphicRaycaster::RawCanvas() const {
    const SceneObject* owner = Owner();
    if (!owner) return nullptr;
    // A null result is remembered too, so an object without a canvas is not searched again until
    // its components change.
    if (!m_CanvasKnown || m_CanvasVersion != owner->componentsVersion()) {
        m_Canvas = owner->GetComponent<Canvas>().TryGet();
        m_CanvasVersion = owner->componentsVersion();
        m_CanvasKnown = true;
    }
    return m_Canvas;
}

// A camera-mode canvas with no camera assigned is handled as an overlay.
bool GraphicRaycaster::IsOverlay(const Canvas& canvas) const {
    return canvas.renderMode() == RenderMode::ScreenSpaceOverlay ||
           (canvas.renderMode() == RenderMode::ScreenSpaceCamera && !canvas.worldCamera());
}

Ref<Camera> GraphicRaycaster::eventCamera() const {
    const Canvas* canvas = RawCanvas();
    if (!canvas || IsOverlay(*canvas)) return nullptr;
    if (Ref<Camera> camera = canvas->worldCamera()) return camera;
    // Reached only by canvases outside both overlay cases. If there is no main camera either,
    // Raycast takes its path without a camera.
    return Camera::main();
}

int GraphicRaycaster::sortOrderPriority() const {
    const Canvas* canvas = RawCanvas();
    return canvas && canvas->renderMode() == RenderMode::ScreenSpaceOverlay ? canvas->sortingOrder()
                                                                          : BaseRaycaster::sortOrderPriority();
}

int GraphicRaycaster::renderOrderPriority() const {
    const Canvas* canvas = RawCanvas();
    // Overlays sort above everything a camera draws; among themselves by order.
    return canvas && canvas->renderMode() == RenderMode::ScreenSpaceOverlay ? canvas->sortingOrder()
                                                                          : BaseRaycaster::renderOrderPriority();
}

void GraphicRaycaster::RefreshBoxes(const Canvas* canvas, const std::vector<Graphic*>& graphics) {
    // The raw Graphic pointers in m_Boxes are reused only while this key matches, so the registry
    // version must be part of it. raycastTarget and culling are not in the key; Candidate reads
    // them afresh for each query.
    const BoxKey key{canvas, Transform::changeClock(), RectTransform::rectEpoch(), GraphicRegistry::version()};
    if (key == m_BoxKey) return;
    m_BoxKey = key;
    m_Boxes.clear();
    for (Graphic* graphic : graphics) {
        const RectTransform* rect = RectTransform::RawOf(graphic->Owner());
        if (!rect) continue;
        const Rect r = rect->rect();
        const Vector4 pad = graphic->raycastPadding();
        const float lx0 = r.xMin() + pad.x, ly0 = r.yMin() + pad.y, lx1 = r.xMax() - pad.z, ly1 = r.yMax() - pad.w;
        // Starts inverted so that the first corner sets all four sides. All four corners are
        // needed because of rotation: a 100 by 20 rect turned 90 degrees gives a box 20 wide and
        // 100 tall before the slack.
        ScreenBox box{graphic, 1e30f, 1e30f, -1e30f, -1e30f};
        for (const Vector3& corner : {Vector3(lx0, ly0, 0), Vector3(lx0, ly1, 0), Vector3(lx1, ly1, 0),
                                      Vector3(lx1, ly0, 0)}) {
            const Vector3 world = rect->TransformPoint(corner);
            box.x0 = std::min(box.x0, world.x);
            box.y0 = std::min(box.y0, world.y);
            box.x1 = std::max(box.x1, world.x);
            box.y1 = std::max(box.y1, world.y);
        }
        // A little slack so the exact test decides points on the edge.
        box.x0 -= 0.5f, box.y0 -= 0.5f, box.x1 += 0.5f, box.y1 += 0.5f;
        m_Boxes.push_back(box);
    }
}

bool GraphicRaycaster::Candidate(Graphic* graphic, const Ray& ray, const Vector2& screen, const Camera* camera,
                                 const Ref<Camera>& cameraRef) {
    if (!graphic->raycastTarget()) return false;
    const RectTransform* rect = RectTransform::RawOf(graphic->Owner());
    Vector2 local;
    Vector3 world;
    if (!rect || !LocalPointOnRect(*rect, ray, local, world)) return false;
    if (!Contains(rect->rect(), local, graphic->raycastPadding())) return false;
    // A graphic without a canvas renderer passes this test.
    if (const CanvasRenderer* renderer = graphic->RawCanvasRenderer(); renderer && renderer->cull()) return false;
    // Measures the rect's own position, not the point hit, against the far plane.
    if (camera && camera->WorldToScreenPoint(rect->position()).z > camera->farClipPlane()) return false;
    // Last because it is virtual and walks up the hierarchy asking filters.
    return graphic->Raycast(screen, cameraRef);
}

void GraphicRaycaster::Raycast(EventSystems::PointerEventData& eventData,
                               std::vector<EventSystems::RaycastResult>& results) {
    const Canvas* canvas = RawCanvas();
    if (!canvas || !canvas->isActiveAndEnabled()) return;
    const std::vector<Graphic*>& graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    if (graphics.empty()) return;
    const Vector2 screen = eventData.position;
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return;

    const Ref<Camera> cameraRef = eventCamera();
    const Camera* camera = cameraRef.TryGet();
    const bool overlay = IsOverlay(*canvas);
    Ray ray;
    if (camera) {
        const Vector3 viewport = camera->ScreenToViewportPoint(Vector3(screen.x, screen.y, 0.0f));
        // Written as a negated "inside" test so that a NaN viewport coordinate also leaves.
        if (!(viewport.x >= 0.0f && viewport.x <= 1.0f && viewport.y >= 0.0f && viewport.y <= 1.0f)) return;
        ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
    } else {
        if (screen.x < 0.0f || screen.y < 0.0f || screen.x > static_cast<float>(Screen::width()) ||
            screen.y > static_cast<float>(Screen::height()))
            return;
        ray = Ray(Vector3(screen.x, screen.y, -kOverlayRayStart), Vector3::forward());
    }

    float hitDistance = std::numeric_limits<float>::max();
    if (!overlay && camera && (m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All)) {
        if (EventSystems::IPhysics2DRayQuery* query = EventSystems::Physics2DRayQuery()) {
            // Converts the depth between the clip planes into a length along the ray: a depth of
            // 100 with direction z 0.5 needs a reach of 200. A ray with almost no z gets an
            // infinite reach instead of a division by near zero.
            const float z = ray.direction.z;
            const float reach = std::fabs(z) < 1e-6f ? std::numeric_limits<float>::infinity()
                                                     : std::fabs((camera->farClipPlane() - camera->nearClipPlane()) / z);
            query->GetRayIntersectionAll(ray, reach, m_BlockingMask, m_Blockers);
            // Takes the first entry as the nearest blocker, so this depends on the query returning
            // hits in order of distance. With no blocker the limit stays at the largest float.
            if (!m_Blockers.empty()) hitDistance = m_Blockers.front().distance;
            m_Blockers.clear();
        }
    }

    m_Hits.clear();
    if (!camera) {
        RefreshBoxes(canvas, graphics);
        for (const ScreenBox& box : m_Boxes)
            if (screen.x >= box.x0 && screen.x <= box.x1 && screen.y >= box.y0 && screen.y <= box.y1 &&
                Candidate(box.graphic, ray, screen, camera, cameraRef))
                m_Hits.push_back(box.graphic);
    } else {
        for (Graphic* graphic : graphics)
            if (Candidate(graphic, ray, screen, camera, cameraRef)) m_Hits.push_back(graphic);
    }
    std::sort(m_Hits.begin(), m_Hits.end(),
              [](const Graphic* a, const Graphic* b) { return DrawsBefore(b->Owner(), a->Owner()); });

    const int count = static_cast<int>(m_Hits.size());
    for (int i = 0; i < count; ++i) {
        Graphic* graphic = m_Hits[static_cast<size_t>(i)];
        const Transform* transform = graphic->Owner()->RawTransform();
        const Vector3 forward = transform->forward();
        if (m_IgnoreReversedGraphics) {
            bool facing;
            if (camera) {
                const Transform* eye = camera->Owner()->RawTransform();
                const Vector3 nearPoint = eye->forward() * camera->nearClipPlane();
                // Compares the graphic's forward with the direction to it from the near plane.
                // With the eye at z -10 looking forward, near plane 0.3 and a graphic at z 0, the
                // dot product is 9.7 and it is kept; turned round it is -9.7 and it is skipped.
                facing = Vector3::Dot(transform->position() - eye->position() - nearPoint, forward) >= 0.0f;
            } else {
                facing = Vector3::Dot(Vector3::forward(), forward) > 0.0f;
            }
            if (!facing) continue;
        }
        float distance = 0.0f;
        Vector3 worldPosition;
        if (!camera || overlay) {
            worldPosition = Vector3(screen.x, screen.y, transform->position().z);
        } else {
            const float along = Vector3::Dot(forward, ray.direction);
            // The graphic is edge-on to the ray, so the division below would have no usable
            // result.
            if (std::fabs(along) < 1e-6f) continue;
            distance = Vector3::Dot(forward, transform->position() - ray.origin) / along;
            if (distance < 0.0f) continue;
            worldPosition = ray.GetPoint(distance);
        }
        // A graphic at exactly the blocker's distance is hidden as well.
        if (distance >= hitDistance) continue;
        EventSystems::RaycastResult result;
        result.gameObject = Ref<SceneObject>(graphic->Owner());
        result.module = this;
        result.distance = distance;
        result.screenPosition = screen;
        // Counts results already in the list, including any that were there before this call.
        result.index = static_cast<float>(results.size());
        // With three hits the depths are 2, 1 and 0 from the top. Hits skipped above still use up
        // their number, so gaps can appear but the order holds.
        result.depth = count - 1 - i;
        result.sortingLayer = canvas->sortingLayerID();
        result.sortingOrder = canvas->sortingOrder();
        result.worldPosition = worldPosition;
        result.worldNormal = -forward;
        results.push_back(result);
    }
    m_Hits.clear();
}

} // namespace KilnEngine::UI
