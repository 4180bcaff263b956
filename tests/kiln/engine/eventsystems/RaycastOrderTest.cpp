/*
 * Checks which objects a raycast at a screen point returns and in what order, across overlay
 * canvases, camera canvases and 2D colliders. Most tests build a scene, call HitsAt() and compare
 * the names, front hit first. Colliders come from a fake ray query that the fixture installs, so
 * their depth and layer are plain numbers and no physics runs. The same query serves the
 * Physics2DRaycaster, which reports colliders as hits, and the GraphicRaycaster, which uses them
 * to block a canvas.
 */
#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/eventsystems/Physics2DRaycaster.h"
#include "kiln/engine/eventsystems/Physics2DRayQuery.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/RectMask2D.h"

#include <algorithm>
#include <cmath>

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using namespace KilnTests;

namespace {

constexpr Vector2 kCentre{375.0f, 667.0f};

// 2D colliders as planes z = const covering the whole view, on a layer.
class FakeRayQuery : public IPhysics2DRayQuery {
public:
    // The hit test reads z from here and not from the object's transform; the object supplies the
    // layer and the name.
    struct Plane {
        Ref<SceneObject> object;
        float z;
    };
    std::vector<Plane> planes;
    int queries = 0;

    // Solves origin.z + t * direction.z = z for t: from z = 0 looking along +z, a plane at 5 gives
    // t = 5. That t is also reported as the distance, which assumes a ray direction of length 1.
    void GetRayIntersectionAll(const Ray& ray, float distance, int layerMask,
                               std::vector<Physics2DRayHit>& out) override {
        ++queries;
        out.clear();
        for (const Plane& plane : planes) {
            // Skips planes whose object was destroyed and those off the mask: layer 8 needs bit 1
            // << 8.
            if (!plane.object || !(layerMask & (1 << plane.object->layer()))) continue;
            // A ray parallel to the planes meets none of them and would divide by zero below.
            if (std::fabs(ray.direction.z) < 1e-6f) continue;
            const float t = (plane.z - ray.origin.z) / ray.direction.z;
            // A negative t lies behind the ray's origin.
            if (t < 0.0f || t > distance) continue;
            out.push_back({plane.object, ray.GetPoint(t), Vector3(0, 0, -1), t});
        }
        // Nearest first, whatever order a test added the planes in.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
    }
};

class RaycastOrderTest : public EventTest {
protected:
    // The fixture keeps a share of the query so that tests can add and move planes after it is
    // installed.
    RaycastOrderTest() : query(std::make_shared<FakeRayQuery>()) { SetPhysics2DRayQuery(query); }

    // Asks the event system directly, without a pointer or a frame. The full results stay in last,
    // for tests that also check positions.
    std::vector<std::string> HitsAt(Vector2 screen) {
        PointerEventData data(eventSystem.Get());
        data.position = screen;
        std::vector<RaycastResult> results;
        eventSystem->RaycastAll(data, results);
        std::vector<std::string> names;
        for (const RaycastResult& r : results) names.push_back(r.gameObject ? r.gameObject->name() : "?");
        last = results;
        return names;
    }
    Ref<Camera> MakeCamera(const std::string& name, float depth) {
        Ref<Camera> camera = Make(name)->AddComponent<Camera>();
        camera->set_depth(depth);
        return camera;
    }
    // A camera canvas 100 in front of the camera, with a raycaster.
    Ref<Canvas> CameraCanvas(const std::string& name, const Ref<Camera>& camera, int order) {
        Ref<Canvas> c = MakeCanvas(name);
        c->set_renderMode(RenderMode::ScreenSpaceCamera);
        c->set_worldCamera(camera);
        c->set_sortingOrder(order);
        c->gameObject()->AddComponent<UI::GraphicRaycaster>();
        // Places the canvas in front of its camera at once, so that a test can raycast without
        // stepping a frame.
        Canvas::ForceUpdateCanvases();
        return c;
    }
    Ref<SceneObject> CentredImage(const std::string& name, const Ref<SceneObject>& parent) {
        Ref<SceneObject> object = MakeRect(name, parent, {200, 200});
        object->AddComponent<UI::Image>();
        return object;
    }
    // Adds a plane to the fake query; the object gets no collider component.
    Ref<SceneObject> Collider(const std::string& name, float z, int layer = 0) {
        Ref<SceneObject> object = Make(name);
        object->set_layer(layer);
        query->planes.push_back({object, z});
        return object;
    }

    std::shared_ptr<FakeRayQuery> query;
    std::vector<RaycastResult> last;
};

// The camera canvas has order 500 and still comes last: sorting order ranks overlays among
// themselves (2, 1, then the fixture's own canvas) but can't lift a camera canvas above them.
TEST_F(RaycastOrderTest, OverlayCanvasesSortByOrderAboveCameraCanvases) {
    Ref<Camera> camera = MakeCamera("Camera", 0);
    Ref<Canvas> world = CameraCanvas("WorldCanvas", camera, 500);
    CentredImage("onCamera", world->gameObject());
    Ref<Canvas> low = MakeCanvas("Low");
    low->set_sortingOrder(1);
    low->gameObject()->AddComponent<UI::GraphicRaycaster>();
    Ref<Canvas> high = MakeCanvas("High");
    high->set_sortingOrder(2);
    high->gameObject()->AddComponent<UI::GraphicRaycaster>();
    // Created low first and high second, listed the other way round.
    CentredImage("onHigh", high->gameObject());
    CentredImage("onLow", low->gameObject());
    Target("onDefault", kCentre);
    EXPECT_EQ(HitsAt(kCentre), (std::vector<std::string>{"onHigh", "onLow", "onDefault", "onCamera"}));
    EXPECT_FLOAT_EQ(last[3].worldPosition.z, 100.0f) << "the camera canvas hit lies on its plane";
    EXPECT_FLOAT_EQ(last[0].worldPosition.x, kCentre.x) << "an overlay's world is the screen";
}

// Drawing goes parent, child, next sibling, so back, child, front; the hits are that list
// reversed. Moving back to the end takes its child along, which puts both above front.
TEST_F(RaycastOrderTest, WithinACanvasTheLaterDrawnGraphicComesFirst) {
    Ref<SceneObject> back = Target("back", kCentre, {300, 300});
    Target("child", kCentre, {100, 100}, back);
    Target("front", kCentre, {200, 200});
    EXPECT_EQ(HitsAt(kCentre), (std::vector<std::string>{"front", "child", "back"}));
    back->transform()->SetAsLastSibling();
    EXPECT_EQ(HitsAt(kCentre), (std::vector<std::string>{"child", "back", "front"}));
}

// Each step changes one property and raycasts again at once, so a hit area remembered from before
// the change would fail here.
TEST_F(RaycastOrderTest, OverlayHitsFollowMovesResizesAndPadding) {
    Ref<SceneObject> target = Target("t", kCentre);
    const Vector2 away = kCentre + Vector2(200, 0);
    EXPECT_TRUE(HitsAt(away).empty());
    // On an overlay canvas world units are screen pixels, so the screen point serves as a
    // position.
    target->transform()->set_position(Vector3(away.x, away.y, 0));
    EXPECT_EQ(HitsAt(away), (std::vector<std::string>{"t"})) << "moved";
    // Now 10 px wide, the target reaches 5 px from its centre, and the point 30 px away misses.
    target->GetComponent<RectTransform>()->set_sizeDelta({10, 10});
    EXPECT_TRUE(HitsAt(away + Vector2(30, 0)).empty()) << "shrunk";
    // Takes -40 off the left and the right, so the reach grows from 5 to 45 px and the point at 30
    // hits again.
    target->GetComponent<UI::Image>()->set_raycastPadding(Vector4(-40, 0, -40, 0));
    EXPECT_EQ(HitsAt(away + Vector2(30, 0)), (std::vector<std::string>{"t"})) << "grown by negative padding";
    target->GetComponent<UI::Image>()->set_raycastPadding(Vector4());
    EXPECT_TRUE(HitsAt(away + Vector2(15, 0)).empty());
    // Scaling by 4 turns the reach of 5 px into 20, which covers the point at 15.
    target->transform()->set_localScale(Vector3(4, 4, 1));
    EXPECT_EQ(HitsAt(away + Vector2(15, 0)), (std::vector<std::string>{"t"})) << "scaled";
}

// The colliders are added as 5, 1, 3, so neither the order of creation nor its reverse gives the
// expected result.
TEST_F(RaycastOrderTest, CollidersSortByCameraDepthThenSortingThenDistance) {
    Ref<Camera> near = MakeCamera("Near", 0);
    near->gameObject()->AddComponent<Physics2DRaycaster>();
    Collider("z5", 5);
    Collider("z1", 1);
    Collider("z3", 3);
    EXPECT_EQ(HitsAt(kCentre), (std::vector<std::string>{"z1", "z3", "z5"}));

    Ref<SceneObject> sorted = Collider("z9sorted", 9);
    // The farthest plane gets the highest sorting order, so distance alone would put it last.
    sorted->AddComponent<SpriteRenderer>()->set_sortingOrder(10);
    EXPECT_EQ(HitsAt(kCentre).front(), "z9sorted") << "sorting order before distance";

    Collider("z2layer8", 2, 8);
    // Clears bit 8 and keeps the other layers. This camera then can't report z2layer8, so its
    // later return has to come from the second camera.
    near->gameObject()->GetComponent<Physics2DRaycaster>()->set_eventMask(~(1 << 8));
    const auto names = HitsAt(kCentre);
    EXPECT_EQ(std::count(names.begin(), names.end(), "z2layer8"), 0) << "outside the event mask";

    Ref<Camera> top = MakeCamera("Top", 5);
    // Sees layer 8 alone. Its one hit has no sorting order of its own and still beats z9sorted
    // with order 10, because camera depth is compared first.
    top->gameObject()->AddComponent<Physics2DRaycaster>()->set_eventMask(1 << 8);
    EXPECT_EQ(HitsAt(kCentre).front(), "z2layer8") << "the deeper camera's hits come first";
}

// arrange changes the target or its parent, the holder, before the raycast; hit says whether
// anything should still be found.
struct FilterCase {
    const char* name;
    std::function<void(const Ref<SceneObject>& target, const Ref<SceneObject>& holder)> arrange;
    bool hit;
};

TEST_F(RaycastOrderTest, GraphicRaycasterHitsOnlyWhatFiltersAllow) {
    const std::vector<FilterCase> cases = {
        {"plain", [](auto&, auto&) {}, true},
        {"raycast target off", [](auto& t, auto&) { t->template GetComponent<UI::Image>()->set_raycastTarget(false); },
         false},
        {"group not blocking",
         [](auto&, auto& h) { h->template AddComponent<CanvasGroup>()->set_blocksRaycasts(false); }, false},
        {"padding moves the edge past the point",
         [](auto& t, auto&) { t->template GetComponent<UI::Image>()->set_raycastPadding(Vector4(60, 0, 0, 0)); },
         false},
        {"rect mask clips it",
         [](auto& t, auto& h) {
             // The holder shrinks to 20 px and so clips to 10 px either side of its centre. The
             // point is 40 px left of that and is cut off, though the target still lies under it.
             h->template AddComponent<UI::RectMask2D>();
             h->template GetComponent<RectTransform>()->set_sizeDelta({20, 20});
             (void)t;
         },
         false},
        {"image disabled", [](auto& t, auto&) { t->template GetComponent<UI::Image>()->set_enabled(false); }, false},
        {"turned away", [](auto& t, auto&) { t->transform()->set_localRotation(Quaternion::Euler(Vector3(0, 180, 0))); },
         false},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<SceneObject> holder = Target("holder", kCentre, {400, 400});
        // Otherwise the holder, which lies under the same point, would be a hit in the cases that
        // expect none.
        holder->GetComponent<UI::Image>()->set_raycastTarget(false);
        // The point is the target's centre: 50 px from its left edge, 40 px left of the holder's centre.
        Ref<SceneObject> target = Target("target", kCentre - Vector2(40, 0), {100, 100}, holder);
        c.arrange(target, holder);
        const auto names = HitsAt(kCentre - Vector2(40, 0));
        EXPECT_EQ(!names.empty(), c.hit) << (names.empty() ? "" : names.front());
        // Takes the target with it, and at once, so nothing from this case is left under the point
        // in the next.
        Object::DestroyImmediate(holder);
    }
}

// The camera has no Physics2DRaycaster, so the wall can't be a hit itself: an empty result means
// that it blocked the button. The canvas is at z = 100 and the wall starts at 50.
TEST_F(RaycastOrderTest, CollidersInFrontBlockACameraCanvasOnTheBlockingMask) {
    Ref<Camera> camera = MakeCamera("Camera", 0);
    Ref<Canvas> world = CameraCanvas("WorldCanvas", camera, 0);
    CentredImage("button", world->gameObject());
    Ref<UI::GraphicRaycaster> raycaster = world->gameObject()->GetComponent<UI::GraphicRaycaster>();
    Collider("wall", 50, 3);
    raycaster->set_blockingMask(1 << 3);
    EXPECT_EQ(HitsAt(kCentre), (std::vector<std::string>{"button"})) << "blocking is off by default";
    raycaster->set_blockingObjects(UI::GraphicRaycaster::BlockingObjects::TwoD);
    EXPECT_TRUE(HitsAt(kCentre).empty()) << "the wall stands between the camera and the canvas";
    raycaster->set_blockingMask(1 << 4);
    EXPECT_EQ(HitsAt(kCentre), (std::vector<std::string>{"button"})) << "a wall off the mask blocks nothing";
    // Moves the wall behind the canvas. The mask of -1 then takes in every layer, so distance is
    // the one reason left for not blocking.
    query->planes.back().z = 150;
    raycaster->set_blockingMask(-1);
    EXPECT_EQ(HitsAt(kCentre), (std::vector<std::string>{"button"})) << "a collider behind the canvas blocks nothing";
}

} // namespace
