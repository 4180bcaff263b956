/*
 * Checks the components that turn pointer input into click events, from two pollers that report
 * what lies under the mouse to handlers placed on single objects. Scenes are built from rectangles
 * on a canvas, the simulated pointer presses at known points, and listeners write label, position
 * and object name to the shared log. Many expectations rest on stacking: a target created later
 * covers an earlier one at the same place. Whether a main camera exists also matters, since it
 * decides the world point that the pollers report.
 */
#include "RelayTestSupport.h"

#include "ui/clickable/ClickHandler.h"
#include "ui/clickable/Collider2DClickable.h"
#include "ui/clickable/DeselectButton.h"
#include "ui/clickable/EmptyRaycast.h"
#include "ui/clickable/InvalidClickable.h"
#include "ui/clickable/IrregularityClickable.h"
#include "ui/clickable/MouseClickable.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace RelayTests {
namespace {

using UC::Clickable::InvalidClickable;
using UC::Clickable::MouseClickable;
using UC::Clickable::ObjectPointEvent;

class ClickRelayTest : public RelayTest {
protected:
    void ListenObject(ObjectPointEvent& event, const std::string& label) {
        // The label is captured by value because the listener outlives this call. A null object is
        // logged as "nil", so a press over nothing still leaves an entry.
        event.AddListener(ObjectPointEvent::Listener([this, label](float x, float y, Ref<SceneObject> object) {
            log.Add(label + "(" + std::to_string(int(std::lround(x))) + "," + std::to_string(int(std::lround(y))) +
                    "," + (object ? object->name() : std::string("nil")) + ")");
        }));
    }
    // Both pollers sit on one host, mouse first, and the expected strings rely on that order:
    // "mouse.down" stands before "invalid.down".
    Ref<SceneObject> Pollers() {
        Ref<SceneObject> host = Make("Pollers");
        mouse = host->AddComponent<MouseClickable>();
        invalid = host->AddComponent<InvalidClickable>();
        ListenObject(*mouse->OnMouseDown(), "mouse.down");
        ListenObject(*mouse->OnMouseUp(), "mouse.up");
        ListenObject(*invalid->OnMouseDown(), "invalid.down");
        return host;
    }
    Ref<MouseClickable> mouse;
    Ref<InvalidClickable> invalid;
};

TEST_F(ClickRelayTest, PressAndReleaseInOneFrameReportOnlyThePress) {
    Pollers();
    MakeCamera("Eye", {10, 20, -10}, true);
    // The pointer is at the middle of the screen, so the world point equals the camera's own x and
    // y, 10 and 20.
    Input::SetMousePosition(Vector3(375, 667, 0));
    Input::PressMouse(0);
    Input::ReleaseMouse(0);
    frames.Step();
    // The second frame shows that the release is not reported late either.
    frames.Step();
    EXPECT_EQ(log.Joined(), "mouse.down(10,20,nil) invalid.down(10,20,nil)");
}

TEST_F(ClickRelayTest, PlainImageIsReportedByMouseButSkippedByInvalid) {
    Pollers();
    Ref<SceneObject> reacting = Target("Reacting", {375, 667}, {300, 300});
    Log(reacting, "reacting");
    // Plain lies over Reacting but handles no events. The mouse poller names the topmost object,
    // while the other one passes over Plain and names the first object below that reacts.
    Target("Plain", {375, 667}, {200, 200});
    pointer.Press({375, 667});
    // Reacting logs its own pointer events too; entries starting with "reacting." are removed so
    // that only the pollers' reports are compared.
    log.entries.erase(std::remove_if(log.entries.begin(), log.entries.end(),
                                     [](const std::string& e) { return e.rfind("reacting.", 0) == 0; }),
                      log.entries.end());
    // No main camera: the world point stays as it was (the origin).
    EXPECT_EQ(log.Joined(), "mouse.down(0,0,Plain) invalid.down(0,0,Reacting)");
    log.Clear();
    pointer.Release();
    EXPECT_EQ(log.Count("mouse.up(0,0,Plain)"), 1u);
}

TEST_F(ClickRelayTest, WithoutAnEventSystemThePollersRaiseNothing) {
    Pollers();
    // The pollers stay alive and the click is still made; only the event system is gone.
    Object::DestroyImmediate(eventSystem->gameObject());
    pointer.Click({375, 667});
    EXPECT_EQ(log.Joined(), "");
}

TEST_F(ClickRelayTest, DeselectOnlyForPressesOutsideItsRectangleEvenOnOtherButtons) {
    Ref<SceneObject> panel = Target("Panel", {375, 667}, {200, 200});
    Ref<UC::DeselectButton> deselect = panel->AddComponent<UC::DeselectButton>();
    ListenPlain(*deselect->Deselect(), "deselect");
    Ref<SceneObject> other = Target("Other", {100, 100}, {100, 100});
    Log(other, "other");
    // The panel covers x 275 to 475 and y 567 to 767, so this click is inside and (100,100) is
    // outside.
    pointer.Click({375, 667});
    EXPECT_EQ(log.Count("deselect"), 0u);
    pointer.Click({100, 100});
    EXPECT_EQ(log.Count("deselect"), 1u);
    // The outside press raises the deselect without using up the click: the other object still
    // receives it.
    EXPECT_EQ(log.Count("other.click"), 1u);
}

TEST_F(ClickRelayTest, DeselectLooksUpAgainACameraThatWasDestroyed) {
    // A world-space rectangle seen by the main camera.
    Ref<Camera> first = MakeCamera("Eye", {0, 0, -10}, true);
    // An orthographic size of 5 makes the view 10 units high, so the 2-unit panel covers a fifth
    // of the screen's height around the centre.
    first->set_orthographicSize(5.0f);
    Ref<SceneObject> panel = MakeRect("Panel", nullptr, {2, 2});
    Ref<UC::DeselectButton> deselect = panel->AddComponent<UC::DeselectButton>();
    ListenPlain(*deselect->Deselect(), "deselect");
    const Vector2 centre(Screen::width() / 2.0f, Screen::height() / 2.0f);
    pointer.Click(centre);
    // An assertion, since the clicks after the camera swap prove nothing if the panel is not hit
    // with the first camera.
    ASSERT_EQ(log.Count("deselect"), 0u);
    Object::DestroyImmediate(first->gameObject());
    Ref<Camera> second = MakeCamera("Eye2", {0, 0, -10}, true);
    second->set_orthographicSize(5.0f);
    // As screen space the rectangle would be a 2-pixel square at the corner.
    pointer.Click(centre);
    EXPECT_EQ(log.Count("deselect"), 0u);
    // A click near the corner misses the panel and must raise the event, which shows that the zero
    // above is not just a dead component.
    pointer.Click({10, 10});
    EXPECT_EQ(log.Count("deselect"), 1u);
}

TEST_F(ClickRelayTest, EmptyRaycastDrawsNothingAndCatchesEveryPress) {
    Pollers();
    Ref<SceneObject> cover = MakeRect("Cover", canvas->gameObject(), {0, 0});
    Ref<RectTransform> rect = cover->GetComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the cover over the whole canvas.
    rect->set_anchorMin({0, 0});
    rect->set_anchorMax({1, 1});
    rect->set_sizeDelta({0, 0});
    Ref<UC::Clickable::EmptyRaycast> empty = cover->AddComponent<UC::Clickable::EmptyRaycast>();
    Ref<SceneObject> shown = Target("Shown", {600, 1200}, {50, 50});
    frames.Step();
    // The image beside it serves as a control: it does have indices after the same frame, so an
    // empty mesh on the cover is not merely one that has yet to be built.
    EXPECT_TRUE(empty->canvasRenderer()->mesh().indices.empty());
    EXPECT_FALSE(shown->GetComponent<UI::Image>()->canvasRenderer()->mesh().indices.empty());
    // Two points near opposite corners and the middle; none falls on Shown, which lies above the
    // cover at x 575 to 625.
    for (const Vector2 at : {Vector2(5, 5), Vector2(745, 1329), Vector2(375, 667)}) {
        log.Clear();
        pointer.Click(at);
        EXPECT_EQ(log.Count("mouse.down(0,0,Cover)"), 1u) << at.x;
        EXPECT_EQ(log.Count("invalid.down(0,0,nil)"), 1u) << "a bare graphic handles no events";
    }
}

TEST_F(ClickRelayTest, ColliderClickPassesOnlyTheFlaggedKinds) {
    Ref<SceneObject> behind = Target("Behind", {375, 667}, {300, 300});
    behind->transform()->set_position(Vector3(375, 667, 2));
    Log(behind, "behind");
    Ref<SceneObject> front = Target("Front", {375, 667}, {300, 300});
    Ref<UC::Clickable::Collider2DClickable> click = front->AddComponent<UC::Clickable::Collider2DClickable>();
    Listen(*click->OnClick(), "front.click");
    Listen(*click->OnPointDown(), "front.down");
    Listen(*click->OnPointUp(), "front.up");
    // Down is left unflagged, so "behind.down" must be missing. For the two flagged kinds, Front
    // raises its own event before the object behind gets the same one.
    click->AllowPointerClickPass = true;
    click->AllowPointerUpPass = true;
    pointer.Click({375, 667});
    EXPECT_EQ(log.Joined(), "front.down(375,667) front.up(375,667) behind.up front.click(375,667) behind.click");
}

TEST_F(ClickRelayTest, ClickHandlerCallsWhatIsSetWithTheRecord) {
    Ref<SceneObject> button = Target("Button", {375, 667});
    Ref<UC::Click::ClickHandler> handler = button->AddComponent<UC::Click::ClickHandler>();
    std::vector<std::string> calls;
    handler->onClick = UC::Click::ClickHandler::Callback([&](std::shared_ptr<PointerEventData> d) {
        calls.push_back("click:" + std::to_string(d->clickCount));
    });
    handler->onClickUp = UC::Click::ClickHandler::Callback([&](std::shared_ptr<PointerEventData>) { calls.push_back("up"); });
    pointer.Click({375, 667});
    // The up callback runs before the click, and the record passed to the click already holds a
    // count of 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"up", "click:1"}));
}

TEST_F(ClickRelayTest, IrregularClickNeedsAnEventCameraAndTheCollider) {
    Ref<SceneObject> shape = MakeRect("Shape", canvas->gameObject(), {200, 200});
    shape->transform()->set_position(Vector3(375, 667, 0));
    Ref<UC::Clickable::IrregularityClickable> image = shape->AddComponent<UC::Clickable::IrregularityClickable>();
    shape->AddComponent<BoxCollider2D>()->set_size({100, 100});
    // The point is at the middle of both the rectangle and the collider, so only the missing
    // camera can make this false.
    EXPECT_FALSE(image->IsRaycastLocationValid({375, 667}, nullptr));

    Ref<Camera> camera = MakeCamera("Eye", {375, 667, -10}, true);
    const Vector2 centre(Screen::width() / 2.0f, Screen::height() / 2.0f);
    EXPECT_TRUE(image->IsRaycastLocationValid(centre, camera));
    // The view is now 2000 units high, so on a screen 1334 pixels high, 100 pixels span about 150
    // units. The collider reaches only 50 units from its centre, and the point misses it.
    camera->set_orthographicSize(1000.0f);
    EXPECT_FALSE(image->IsRaycastLocationValid({centre.x + 100, centre.y}, camera));
}

} // namespace
} // namespace RelayTests
