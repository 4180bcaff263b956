// The event system against the real 2D world: no fake ray query, the one
// the engine installs.
#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/Kiln.h"
#include "kiln/engine/eventsystems/Physics2DRaycaster.h"
#include "kiln/engine/eventsystems/Physics2DRayQuery.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Physics2DEventRayQuery.h"
#include "kiln/engine/render/Camera.h"

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using namespace KilnTests;

namespace {

// Looks along +z from z = -10, so a box on z = 0 is 10 units ahead. The orthographic size of 5
// shows 10 world units from top to bottom.
class Physics2DPointerTest : public EventTest {
protected:
    Physics2DPointerTest() {
        camera = Make("Camera")->AddComponent<Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(5.0f);
        camera->transform()->set_position(Vector3(0, 0, -10));
    }
    Ref<SceneObject> Box(const std::string& name, Vector3 at, Vector2 size = {1, 1}) {
        Ref<SceneObject> object = Make(name);
        object->transform()->set_position(at);
        object->AddComponent<BoxCollider2D>()->set_size(size);
        return object;
    }
    // Lets the tests aim in world units whatever the size of the screen; the depth in z is
    // dropped.
    Vector2 ScreenOf(Vector3 world) const { return Vector2(camera->WorldToScreenPoint(world)); }

    Ref<Camera> camera;
};

// The box is 1 x 1 around (2, 1) and so covers x 1.5 to 2.5 and y 0.5 to 1.5. The click at (2.3,
// 1.2) is inside it but off its centre, which tells the true hit point from the object's position.
TEST_F(Physics2DPointerTest, APointerClicksTheColliderUnderItThroughTheCamera) {
    camera->gameObject()->AddComponent<Physics2DRaycaster>();
    Ref<SceneObject> box = Box("box", {2, 1, 0});
    Log(box, "box");
    Vector3 hitAt;
    box->GetComponent<PointerLog>()->on = [&](PointerLog&, const std::string& event, PointerEventData& data) {
        if (event == "click") hitAt = data.pointerPressRaycast.worldPosition;
    };

    pointer.Click(ScreenOf({-2, 1, 0}));
    EXPECT_EQ(Take(), "") << "nothing in 2D at the other side";
    // No move comes before the click, so the enter is sent in the frame of the press, after the
    // down.
    pointer.Click(ScreenOf({2.3f, 1.2f, 0}));
    EXPECT_EQ(Take(), "box.down box.init box.enter box.up box.click");
    EXPECT_NEAR(hitAt.x, 2.3f, 1e-3f);
    EXPECT_NEAR(hitAt.y, 1.2f, 1e-3f);
    EXPECT_NEAR(hitAt.z, 0.0f, 1e-3f) << "where the ray meets the collider's plane";

    // The last click left the pointer inside the box. The same click now hits nothing, so all that
    // remains to send is the exit.
    box->GetComponent<BoxCollider2D>()->set_enabled(false);
    pointer.Click(ScreenOf({2.3f, 1.2f, 0}));
    EXPECT_EQ(Take(), "box.exit") << "a disabled collider leaves the world and the pointer";
}

TEST_F(Physics2DPointerTest, AColliderInFrontBlocksACameraCanvasButton) {
    Ref<Canvas> world = MakeCanvas("WorldCanvas");
    world->set_renderMode(RenderMode::ScreenSpaceCamera);
    world->set_worldCamera(camera);
    Ref<UI::GraphicRaycaster> raycaster = world->gameObject()->AddComponent<UI::GraphicRaycaster>();
    // Colliders don't block a canvas until this is set.
    raycaster->set_blockingObjects(UI::GraphicRaycaster::BlockingObjects::TwoD);
    Canvas::ForceUpdateCanvases();
    Ref<SceneObject> button = MakeRect("button", world->gameObject(), {200, 200});
    button->AddComponent<UI::Image>();
    Log(button, "button");
    Canvas::ForceUpdateCanvases();
    const Vector2 centre(375.0f, 667.0f);

    Ref<SceneObject> wall = Box("wall", {0, 0, 0}, {4, 4});
    pointer.Click(centre);
    EXPECT_EQ(Take(), "") << "the wall stands between the camera and the canvas";

    // The canvas hangs 100 in front of the camera, at z = 90. The wall was 10 away and is now 210
    // away, past the canvas.
    wall->transform()->set_position(Vector3(0, 0, 200));
    pointer.Click(centre);
    EXPECT_EQ(Take(), "button.down button.init button.enter button.up button.click")
        << "a collider behind the canvas blocks nothing";
}

TEST_F(Physics2DPointerTest, AResetPutsTheWorldBackAsTheRayQuery) {
    EXPECT_EQ(Physics2DRayQuery(), Physics2DEventRayQuery::Shared().get());
    struct Nothing : IPhysics2DRayQuery {
        void GetRayIntersectionAll(const Ray&, float, int, std::vector<Physics2DRayHit>& out) override { out.clear(); }
    };
    auto fake = std::make_shared<Nothing>();
    SetPhysics2DRayQuery(fake);
    // The box must come after the fake is installed: the check is that a new collider doesn't put
    // the engine's own query back.
    Box("box", {0, 0, 0});
    EXPECT_EQ(Physics2DRayQuery(), fake.get()) << "a collider joining keeps what a test installed";
    Kiln::ResetForTests();
    EXPECT_EQ(Physics2DRayQuery(), Physics2DEventRayQuery::Shared().get());
}

} // namespace
