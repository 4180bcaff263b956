/*
 * Drives drag and pointer relays with a simulated pointer and checks which events come out, with
 * which coordinates, and in what order. Listeners and logged objects write into the shared log,
 * which tests clear between steps to isolate what one movement caused. The relays differ in the
 * point they report: raw pixels, a world point from the main camera, or a point at a depth fixed
 * when the drag begins. Further tests cover handing an event on to the object behind, moving a
 * window, and hit tests limited to a collider's shape.
 */
#include "RelayTestSupport.h"

#include "ui/collisionable/Collider2DPointerOver.h"
#include "ui/dragable/Dragable.h"
#include "ui/dragable/IrregularityDragable.h"
#include "ui/dragable/PassEvent.h"
#include "ui/dragable/Ray2DDragable.h"
#include "ui/dragable/WindowDragable.h"
#include "ui/dragable/WorldPositionDragable.h"

#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RelayTests {
namespace {

using UC::Dragable::Dragable;
using UC::Dragable::IrregularityDragable;
using UC::Dragable::PassEvent;
using UC::Dragable::Ray2DDragable;
using UC::Dragable::WindowDragable;
using UC::Dragable::WorldPositionDragable;

class DragRelayTest : public RelayTest {};

TEST_F(DragRelayTest, ScreenRelayReportsPixelsOncePerDragEvent) {
    Ref<Dragable> drag = Target("Pad", {375, 667}, {300, 300})->AddComponent<Dragable>();
    Listen(*drag->OnBegin(), "begin");
    Listen(*drag->OnEnd(), "end");
    pointer.Press({375, 667});
    // The drag starts with this movement and not with the press, so begin reports 405 and not the
    // pressed 375.
    pointer.MoveTo({405, 667});
    // Begin is not repeated for later movements. The release then reports the last position,
    // (435,687).
    pointer.MoveTo({435, 687});
    pointer.Release();
    EXPECT_EQ(log.Joined(), "begin(405,667) end(435,687)");
}

TEST_F(DragRelayTest, WorldRelayDeliversTheMainCamerasDepthZeroPointAndNothingWithoutOne) {
    Ref<Camera> camera = MakeCamera("Eye", {10, 20, -10}, true);
    Ref<WorldPositionDragable> drag = Target("Pad", {375, 667}, {300, 300})->AddComponent<WorldPositionDragable>();
    Listen(*drag->OnDragging(), "drag");
    pointer.Press({375, 667});
    pointer.MoveTo({405, 667});
    const Vector3 expected = camera->ScreenToWorldPoint(Vector3(405, 667, 0));
    // The first movement both begins the drag and delivers one dragging event.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NEAR(drag->cachePoint().x, expected.x, 1e-3f);
    EXPECT_NEAR(drag->cachePoint().y, expected.y, 1e-3f);
    // The centre of an orthographic view is the camera's x and y.
    pointer.MoveTo({375, 667});
    EXPECT_NEAR(drag->cachePoint().x, 10.0f, 1e-3f);
    EXPECT_NEAR(drag->cachePoint().y, 20.0f, 1e-3f);

    // With the main camera gone there is nothing to convert pixels with, so the rest of the drag
    // must stay silent. Clearing the log keeps the earlier events out of that check.
    Object::DestroyImmediate(camera->gameObject());
    log.Clear();
    pointer.MoveTo({420, 667});
    pointer.Release();
    EXPECT_EQ(log.Joined(), "");
}

TEST_F(DragRelayTest, Ray2DDepthIsFixedAtBeginAndPointsLieOnThePlaneSeenThen) {
    Ref<Camera> camera = MakeCamera("Eye", {0, 0, -10}, false);
    Ref<Ray2DDragable> drag = Target("Pad", {375, 667}, {600, 600})->AddComponent<Ray2DDragable>();
    std::vector<Vector2> points;
    drag->OnDragging()->AddListener(UC::Dragable::PointerPointEvent::Listener(
        [&](float x, float y, std::shared_ptr<PointerEventData> data) {
            EXPECT_NE(data, nullptr);
            points.push_back({x, y});
        }));
    pointer.Press({375, 667});
    pointer.MoveTo({475, 667});
    // The depth is the distance from the camera at z -10 to the plane z = 0, hence 10.
    EXPECT_FLOAT_EQ(drag->cachePoint().z, 10.0f);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, camera->ScreenToWorldPoint(Vector3(475, 667, 10)).x, 1e-3f);

    // Moving the camera in mid-drag puts the z = 0 plane 20 away, while the cached depth has to
    // remain 10.
    camera->transform()->set_position(Vector3(0, 0, -20));
    pointer.MoveTo({575, 667});
    EXPECT_FLOAT_EQ(drag->cachePoint().z, 10.0f);
    ASSERT_EQ(points.size(), 2u);
    // Measured at depth 10 from the moved camera, not on its z = 0 plane.
    EXPECT_NEAR(points[1].x, camera->ScreenToWorldPoint(Vector3(575, 667, 10)).x, 1e-3f);
    // Guards the check above: under this perspective camera depths 10 and 20 give clearly
    // different x values, so a recomputed depth could not pass unnoticed.
    EXPECT_GT(std::fabs(points[1].x - camera->ScreenToWorldPoint(Vector3(575, 667, 20)).x), 0.1f);
    pointer.Release();
}

TEST_F(DragRelayTest, Ray2DCameraFollowsTheLayerThenTheCameraRootPath) {
    Ref<Camera> main = MakeCamera("Eye", {0, 0, -10}, true);
    Ref<SceneObject> object = Make("World");
    Ref<Ray2DDragable> drag = object->AddComponent<Ray2DDragable>();
    EXPECT_EQ(drag->Cam(), main);

    Ref<SceneObject> other = Make("Other");
    // The changed layer is what sends this object's lookup to the CameraRoot/Camera path; the
    // first object keeps its default layer and uses the main camera.
    other->set_layer(5);
    Ref<Ray2DDragable> apart = other->AddComponent<Ray2DDragable>();
    EXPECT_EQ(apart->Cam(), main) << "without CameraRoot/Camera the main camera serves";
    Ref<SceneObject> root = Make("CameraRoot");
    Ref<Camera> second = MakeCamera("Camera", {0, 0, -50}, true, false);
    // The lookup goes by path, so the camera must sit beneath CameraRoot as well as carry the
    // right name.
    second->transform()->SetParent(root->transform(), true);
    // This object answered with the main camera a moment ago, so that fallback must not be cached;
    // otherwise the camera created later would not be found.
    EXPECT_EQ(apart->Cam(), second);
    EXPECT_EQ(drag->Cam(), main) << "a cached camera stays while alive";
    // A destroyed camera must not be returned from the cache; the lookup runs again and falls back
    // to the main one.
    Object::DestroyImmediate(second->gameObject());
    EXPECT_EQ(apart->Cam(), main);
}

// Images at several z under the pointer; which one a pass reaches.
struct PassCase {
    const char* name;
    std::vector<float> behindZ;  // z of the other hits, in sibling order
    int expected;                // index into behindZ, -1 for none
};

class PassEventTest : public RelayTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PassEventTest, NearestStrictlyBehindBelow999) {
    const PassCase& c = GetParam();
    std::vector<Ref<SceneObject>> others;
    for (size_t i = 0; i < c.behindZ.size(); ++i) {
        Ref<SceneObject> o = Target("B" + std::to_string(i), {375, 667});
        Vector3 p = o->transform()->position();
        // Just z changes, so the object stays under the pointer and remains a hit.
        o->transform()->set_position(Vector3(p.x, p.y, c.behindZ[i]));
        others.push_back(o);
    }
    // Created last, the receiver is the top-most sibling and therefore the first hit, whatever z
    // the others have.
    Ref<SceneObject> receiver = Target("Receiver", {375, 667});
    PointerEventData data(eventSystem.Get());
    data.position = {375, 667};
    std::vector<RaycastResult> hits;
    eventSystem->RaycastAll(data, hits);
    // Confirms that the others were hit too. Without this, an expected -1 could pass merely
    // because an object was missed.
    ASSERT_EQ(hits.size(), c.behindZ.size() + 1);
    // FindTarget measures from the current raycast. No event is dispatched here, so the test has
    // to fill it in.
    data.pointerCurrentRaycast = hits.front();
    ASSERT_EQ(hits.front().gameObject, receiver);
    const Ref<SceneObject> target = PassEvent::FindTarget(data);
    if (c.expected < 0) {
        EXPECT_EQ(target, nullptr);
        return;
    }
    // Equal differences: the first in raycast order (top-most sibling) wins.
    EXPECT_EQ(target, others[size_t(c.expected)]);
}

// With the receiver at z 0, the depths {50, 3, 7} give differences of 50, 3 and 7; the smallest is
// 3, so index 1 is expected. A difference of zero or below does not qualify, nor does a z of 999,
// while 998.5 still does. The case names become test names, so they must be unique and contain
// letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PassEventTest,
    ::testing::Values(PassCase{"SameZ", {0.0f}, -1}, PassCase{"Nearer", {-5.0f}, -1},
                      PassCase{"At999", {999.0f}, -1}, PassCase{"JustBelow999", {998.5f}, 0},
                      PassCase{"NearestOfThree", {50.0f, 3.0f, 7.0f}, 1},
                      // Raycast order puts the later sibling first.
                      PassCase{"EqualDifferences", {4.0f, 4.0f}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragRelayTest, PassedBeginDragReachesTheObjectBehindAfterTheListenersAndNotWithoutTheFlag) {
    Ref<SceneObject> behind = Target("Behind", {375, 667}, {300, 300});
    // A z of 5 puts this object strictly behind the front one, which a pass requires; at equal z
    // it would not be a target.
    behind->transform()->set_position(Vector3(375, 667, 5));
    Log(behind, "behind");
    Ref<Ray2DDragable> drag = Target("Front", {375, 667}, {300, 300})->AddComponent<Ray2DDragable>();
    MakeCamera("Eye", {0, 0, -10}, true);
    drag->OnBegin()->AddListener(UC::Dragable::PointerPointEvent::Listener(
        [this](float, float, std::shared_ptr<PointerEventData>) { log.Add("front.begin"); }));
    drag->AllowBeginDragPass = true;
    pointer.Press({375, 667});
    // Discards whatever the press logged, leaving the begin-drag order alone to be compared.
    log.Clear();
    pointer.MoveTo({420, 667});
    EXPECT_EQ(log.Joined(), "front.begin behind.begin");
    log.Clear();
    // The flag for begin does not cover the dragging events that follow, so the object behind
    // hears nothing of this movement.
    pointer.MoveTo({450, 667});
    EXPECT_EQ(log.Joined(), "") << "drag passing is off";
    pointer.Release();
}

TEST_F(DragRelayTest, EnterWithoutAButtonRaisesNothingButIsStillPassed) {
    Ref<SceneObject> behind = Target("Behind", {375, 667}, {300, 300});
    behind->transform()->set_position(Vector3(375, 667, 5));
    Log(behind, "behind");
    Ref<SceneObject> front = Target("Front", {375, 667}, {300, 300});
    Ref<Ray2DDragable> drag = front->AddComponent<Ray2DDragable>();
    Ref<UC::Collisionable::Collider2DPointerOver> over = front->AddComponent<UC::Collisionable::Collider2DPointerOver>();
    ListenPlain(*drag->OnEnter(), "ray.enter");
    ListenPlain(*over->OnEnter(), "over.enter");
    drag->AllowPointEnterPass = true;
    // The pointer enters with no button held: both relays keep quiet, yet the pass still reaches
    // the object behind.
    pointer.MoveTo({375, 667});
    EXPECT_EQ(log.Joined(), "behind.enter");
    log.Clear();
    // Held: leaving and coming back raises both.
    pointer.Press({100, 100});
    pointer.MoveTo({375, 667});
    EXPECT_EQ(log.Count("ray.enter"), 1u);
    EXPECT_EQ(log.Count("over.enter"), 1u);
    pointer.Release();
}

TEST_F(DragRelayTest, WindowFollowsThePixelDeltaAndLandsAtZeroZ) {
    // A scale of 2 exposes any division by the canvas scale: a movement of 30 pixels would then
    // shift the window by 15 instead of 30.
    canvas->set_scaleFactor(2.0f);
    Ref<SceneObject> window = Target("Window", {375, 667}, {200, 200});
    // Starts at z 7 so that the reset to 0 during the drag can be seen.
    window->transform()->set_position(Vector3(300, 600, 7));
    window->AddComponent<WindowDragable>();
    pointer.Press({300, 600});
    pointer.MoveTo({330, 620});
    const Vector3 moved = window->transform()->position();
    EXPECT_FLOAT_EQ(moved.x, 330.0f);
    EXPECT_FLOAT_EQ(moved.y, 620.0f);
    EXPECT_FLOAT_EQ(moved.z, 0.0f);
    pointer.Release();
}

TEST_F(DragRelayTest, IrregularHitOnlyInsideTheColliderAndNeverOnAPlaneMiss) {
    Ref<SceneObject> shape = MakeRect("Shape", canvas->gameObject(), {200, 200});
    shape->transform()->set_position(Vector3(375, 667, 0));
    Ref<IrregularityDragable> image = shape->AddComponent<IrregularityDragable>();
    Ref<BoxCollider2D> box = shape->AddComponent<BoxCollider2D>();
    box->set_size({100, 100});
    EXPECT_TRUE(image->IsRaycastLocationValid({375, 667}, nullptr));
    // Across, the rectangle spans 275 to 475 and the collider 325 to 425, so 455 lies between the
    // two edges.
    EXPECT_FALSE(image->IsRaycastLocationValid({455, 667}, nullptr)) << "inside the rectangle, outside the collider";

    // A world rectangle at the origin turned edge-on to a camera on the z
    // axis: every ray runs along its plane; the collider covers the origin.
    Ref<SceneObject> world = MakeRect("Edge", nullptr, {4, 4});
    world->transform()->set_position(Vector3(0, 0, 0));
    world->transform()->set_eulerAngles(Vector3(0, 90, 0));
    Ref<IrregularityDragable> edge = world->AddComponent<IrregularityDragable>();
    world->AddComponent<BoxCollider2D>()->set_size({4, 4});
    Ref<Camera> camera = MakeCamera("Eye", {0, 0, -10}, true);
    // The view's centre maps to x = 0 and y = 0, where the collider is. A check of the collider
    // alone would accept it, so the rejection has to come from the ray missing the plane.
    const Vector2 centre(Screen::width() / 2.0f, Screen::height() / 2.0f);
    EXPECT_FALSE(edge->IsRaycastLocationValid(centre, camera));
}

} // namespace
} // namespace RelayTests
