/*
 * Checks the two indicators that tell the user of markers scrolled out of a tab bar, one for each
 * end of the bar. Build assembles bar, content, indicators and an inactive holder carrying the
 * component; a test places markers, activates the holder and reads both indicators as one string.
 * Markers are placed relative to the bar's centre, so their offsets compare directly with the
 * limits of the view.
 */
#include "RelayTestSupport.h"

#include "ui/scrollview/ScrollTabRedPointNotify.h"

#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <string>

namespace RelayTests {
namespace {

using UC::ScrollTabRedPointNotify;

// A 400 x 100 tab bar at the screen's centre (its view spans x -200 .. 200
// and y -50 .. 50 in its own space) with 40 x 20 markers.
class ScrollTabRedPointNotifyTest : public RelayTest {
protected:
    // The holder is inactive while the component is added and its references are set, so the
    // component does not start with empty fields. Tests activate it once the markers they need at
    // the start are in place.
    void Build(bool horizontal) {
        bar = Target("Bar", {375, 667}, {400, 100});
        Ref<SceneObject> box = MakeRect("Content", bar, {1200, 600});
        scroll = bar->AddComponent<UI::ScrollRect>();
        scroll->set_content(box->GetComponent<RectTransform>());
        scroll->set_horizontal(horizontal);
        scroll->set_vertical(!horizontal);
        start = Make("Start");
        end = Make("End");
        holder = Make("Notify");
        holder->SetActive(false);
        notify = holder->AddComponent<ScrollTabRedPointNotify>();
        notify->_scrollRect = scroll;
        notify->leftOrTopRedTips = start;
        notify->rightOrBottomRedTips = end;
    }
    Ref<RectTransform> Marker(const std::string& name, Vector2 offset) {
        Ref<SceneObject> marker = MakeRect(name, scroll->content()->gameObject(), {40, 20});
        Place(marker->GetComponent<RectTransform>(), offset);
        return marker->GetComponent<RectTransform>();
    }
    // Sets a world position, so the offset from the bar's centre holds wherever the content
    // stands.
    static void Place(const Ref<RectTransform>& marker, Vector2 offset) {
        marker->set_position(Vector3(375 + offset.x, 667 + offset.y, 0));
    }
    std::string Shown() const {
        return std::string(start->activeSelf() ? "start" : "-") + "/" + (end->activeSelf() ? "end" : "-");
    }

    Ref<SceneObject> bar, start, end, holder;
    Ref<UI::ScrollRect> scroll;
    Ref<ScrollTabRedPointNotify> notify;
};

struct MarkerCase {
    bool horizontal;
    Vector2 offset;
    const char* shown;
};

// The limits are 400 / 2 + 40 / 2 = 220 and 100 / 2 + 20 / 2 = 60. A marker exactly on a limit
// shows no indicator. One that is out of view only across the bar, such as 80 up in a horizontal
// bar, shows none either, since it lies beyond neither end.
TEST_F(ScrollTabRedPointNotifyTest, AMarkerOutOfViewShowsTheIndicatorOfItsSide) {
    // The view widened by half a marker along the bar: x -220 .. 220
    // (horizontal), y -60 .. 60 (vertical); maximum exclusive.
    const MarkerCase cases[] = {
        {true, {0, 0}, "-/-"},        {true, {-221, 0}, "start/-"}, {true, {-220, 0}, "-/-"},
        {true, {221, 0}, "-/end"},    {true, {220, 0}, "-/-"},      {true, {0, 80}, "-/-"},
        {false, {0, 61}, "start/-"},  {false, {0, -61}, "-/end"},   {false, {0, -60}, "-/-"},
        {false, {300, 0}, "-/-"},
    };
    for (const MarkerCase& c : cases) {
        Build(c.horizontal);
        notify->_redPoints = {Marker("Dot", c.offset)};
        holder->SetActive(true);
        EXPECT_EQ(Shown(), c.shown) << c.horizontal << " " << c.offset.x << "," << c.offset.y;
    }
}

// Activation checks at once, so two frames after the marker moves the old state still stands and
// the third frame updates it. Adding a marker also checks at once. The final three frames contain
// a periodic check wherever the count stood.
TEST_F(ScrollTabRedPointNotifyTest, ChecksRunEveryThirdFrameAndWhenAMarkerIsAdded) {
    Build(true);
    const Ref<RectTransform> dot = Marker("Dot", {0, 0});
    notify->_redPoints = {dot};
    holder->SetActive(true);
    EXPECT_EQ(Shown(), "-/-");
    Place(dot, {-300, 0});
    frames.Step(2);
    EXPECT_EQ(Shown(), "-/-");
    frames.Step();
    EXPECT_EQ(Shown(), "start/-");

    notify->AddTabRedPoint(Marker("Late", {300, 0}));
    EXPECT_EQ(Shown(), "start/end") << "at once";
    Place(dot, {0, 0});
    frames.Step(3);
    EXPECT_EQ(Shown(), "-/end");
}

// The destroyed marker's reference stays in the component's list, so a check has to pass over it
// as well as over the inactive one. Both indicators go out although neither marker was removed
// from the list.
TEST_F(ScrollTabRedPointNotifyTest, DestroyedAndInactiveMarkersAreSkipped) {
    Build(true);
    const Ref<RectTransform> gone = Marker("Gone", {-300, 0});
    const Ref<RectTransform> hidden = Marker("Hidden", {300, 0});
    holder->SetActive(true);
    notify->AddTabRedPoint(gone);
    notify->AddTabRedPoint(hidden);
    EXPECT_EQ(Shown(), "start/end");
    Object::DestroyImmediate(gone->gameObject());
    hidden->gameObject()->SetActive(false);
    frames.Step(3);
    EXPECT_EQ(Shown(), "-/-");
}

TEST_F(ScrollTabRedPointNotifyTest, TemplateFieldsAreSerialized) {
    // Registers only when the type is not yet known, as the registry is shared by the tests of one
    // process.
    if (!ComponentSerialization::Find(ScrollTabRedPointNotify::TypeName)) ScrollTabRedPointNotify::RegisterSerialization();
    const auto type = ComponentSerialization::Find(ScrollTabRedPointNotify::TypeName);
    ASSERT_NE(type, nullptr);
    std::string names;
    for (const auto& field : type->fields()) names += field.name + " ";
    EXPECT_EQ(names, "leftOrTopRedTips rightOrBottomRedTips _redPoints _scrollRect ");
}

} // namespace
} // namespace RelayTests
