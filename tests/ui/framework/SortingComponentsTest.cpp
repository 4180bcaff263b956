// The sorting components and the emoji filter: canvas orders relative to a
// root canvas (205, then 305 after a move), a sorting group following a UI
// canvas node through the seam (a fake node here), groups ordered by height
// with a destroyed one dropped, and a filter that leaves the game's own
// listener on the field when it goes.

#include "kiln/engine/ui/UITestSupport.h"

#include "ui/framework/EmojiFilter.h"
#include "ui/framework/GroupSortingOrder.h"
#include "ui/framework/SortingGroupsOrder.h"
#include "ui/framework/SortingOrderBase.h"
#include "ui/framework/seams/UICanvasAccess.h"
#include "ui/sorting/UICanvas.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/render/SortingGroup.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KilnEngine;
using namespace LuaFramework;

namespace {

// A UI canvas node: its order and its change event.
class FakeUICanvas : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.FakeUICanvas";
    int32_t order = 0;
    std::vector<Seams::IUICanvasAccess::ChangedHandler> handlers;
    void SetOrder(int32_t value) {
        order = value;
        // The handlers are called from a copy, so one that subscribes or unsubscribes while being
        // told cannot invalidate the loop.
        const auto copy = handlers;
        for (const auto& handler : copy) handler(Ref<Component>(this));
    }
};

// Connects the components under test to FakeUICanvas through the seam. The casts are to
// references, so a node of another type throws std::bad_cast instead of being read wrongly.
class FakeAccess : public Seams::IUICanvasAccess {
public:
    Ref<Component> FindInParents(const Component& from) const override {
        return from.gameObject()->GetComponentInParent<FakeUICanvas>(true).Cast<Component>();
    }
    int32_t SortOrderOf(const Component& node) const override { return dynamic_cast<const FakeUICanvas&>(node).order; }
    void Subscribe(const Component& node, const ChangedHandler& handler) override {
        // The interface passes the node as const while the handler list lives inside it. Casting
        // the const away is allowed because the tests create their nodes as ordinary, non-const
        // objects.
        const_cast<FakeUICanvas&>(dynamic_cast<const FakeUICanvas&>(node)).handlers.push_back(handler);
    }
    // Removes the first equal handler only, so something subscribed twice has to unsubscribe
    // twice. It returns right after the erase, since the iterator is no longer valid, and an
    // unknown handler changes nothing.
    void Unsubscribe(const Component& node, const ChangedHandler& handler) override {
        auto& list = const_cast<FakeUICanvas&>(dynamic_cast<const FakeUICanvas&>(node)).handlers;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == handler) {
                list.erase(it);
                return;
            }
        }
    }
};

class SortingComponentsTest : public KilnTests::UITest {
protected:
    // The fake is installed before a test creates any component, and the destructor takes it out
    // again so that it does not reach into tests that run later.
    SortingComponentsTest() { Seams::UICanvasAccess::Set(std::make_shared<FakeAccess>()); }
    ~SortingComponentsTest() override { Seams::UICanvasAccess::Reset(); }
    Ref<Canvas> CanvasAt(const std::string& name, int order, const Ref<SceneObject>& parent = nullptr) {
        Ref<SceneObject> object = MakeRect(name, parent);
        Ref<Canvas> canvas = object->AddComponent<Canvas>();
        // A canvas under a parent is told to override sorting before it gets its order; a root
        // canvas has no outer order to override.
        if (parent) canvas->set_overrideSorting(true);
        canvas->set_sortingOrder(order);
        return canvas;
    }
};

TEST_F(SortingComponentsTest, NewbieCanvasFollowsItsRootCanvas) {
    Ref<Canvas> first = CanvasAt("Root200", 200);
    Ref<Canvas> second = CanvasAt("Root300", 300);
    Ref<Canvas> own = CanvasAt("Guide", 5, first->gameObject());
    // Kept inactive while the component is added, so that EnableAutoRefresh is already set when it
    // is first enabled.
    own->gameObject()->SetActive(false);
    Ref<CanvasSortingOrderForNewbie> sorting = own->gameObject()->AddComponent<CanvasSortingOrderForNewbie>();
    sorting->EnableAutoRefresh = true;
    own->gameObject()->SetActive(true);
    frames.Step();
    EXPECT_EQ(own->sortingOrder(), 205);
    // No frame is stepped after the move, so the new parent has to be noticed during this call.
    // The sum starts again from the canvas's own 5: 300 + 5 = 305, not 205 + 300.
    own->transform()->SetParent(second->transform(), false);
    EXPECT_EQ(own->sortingOrder(), 305);
    EXPECT_EQ(sorting->GetOriginOrder(), 5);
}

TEST_F(SortingComponentsTest, GroupFollowsTheNearestUICanvasNodeAndItsChanges) {
    Ref<SceneObject> root = Make("Panel");
    Ref<FakeUICanvas> node = root->AddComponent<FakeUICanvas>();
    // Written straight to the field, because nobody listens yet. SetOrder is used further down,
    // where the handlers have to be told.
    node->order = 100;
    Ref<SceneObject> effect = Make("Effect", root);
    Ref<Rendering::SortingGroup> group = effect->AddComponent<Rendering::SortingGroup>();
    group->set_sortingOrder(3);
    effect->AddComponent<GroupSortingOrder>();
    frames.Step();
    // The group's own 3 is added to the node's order, and it stays the base throughout: 100 + 3
    // here, 200 + 3 after the change and 50 + 3 under the other node.
    EXPECT_EQ(group->sortingOrder(), 103);
    node->SetOrder(200);
    EXPECT_EQ(group->sortingOrder(), 203) << "an order change is followed";

    Ref<SceneObject> other = Make("Other");
    Ref<FakeUICanvas> otherNode = other->AddComponent<FakeUICanvas>();
    otherNode->order = 50;
    effect->transform()->SetParent(other->transform(), false);
    EXPECT_EQ(group->sortingOrder(), 53);
    // Following a new node has to include leaving the old one, or the group would still react to a
    // canvas it no longer sits under.
    EXPECT_TRUE(node->handlers.empty()) << "the old node is no longer heard";
    Object::DestroyImmediate(effect);
    EXPECT_TRUE(otherNode->handlers.empty());
}

// With no access installed the group follows the real UI canvas node.
TEST_F(SortingComponentsTest, GroupFollowsARealUICanvasNodeWhenNoAccessIsInstalled) {
    // Takes out the fake that the fixture's constructor installed. It has to happen before the
    // follower is created, so that the follower finds the real node.
    Seams::UICanvasAccess::Reset();
    Ref<SceneObject> root = Make("Panel");
    Ref<GameKits::UICanvas> node = root->AddComponent<GameKits::UICanvas>();
    node->mSortOrder = 100;
    Ref<SceneObject> effect = Make("Effect", root);
    Ref<Rendering::SortingGroup> group = effect->AddComponent<Rendering::SortingGroup>();
    group->set_sortingOrder(3);
    Ref<GroupSortingOrder> follower = effect->AddComponent<GroupSortingOrder>();
    frames.Step();
    EXPECT_EQ(group->sortingOrder(), 103);
    node->set_SortingOrder(200);
    EXPECT_EQ(group->sortingOrder(), 203) << "an order change is followed";

    // Only the follower is destroyed and the sorting group stays, so the next order change can
    // show that the group keeps its last value, 203.
    Object::DestroyImmediate(follower);
    node->set_SortingOrder(300);
    EXPECT_EQ(group->sortingOrder(), 203) << "a destroyed follower is no longer called";
    EXPECT_FALSE(node->OnSortingOrderChanged) << "its forwarder left the node's event";
}

TEST_F(SortingComponentsTest, GroupWithoutASortingGroupWarnsOnceAndSetsNothing) {
    Ref<SceneObject> root = Make("Panel");
    Ref<FakeUICanvas> node = root->AddComponent<FakeUICanvas>();
    Make("Bare", root)->AddComponent<GroupSortingOrder>();
    frames.Step();
    // The node changes after the warning was given. This second occasion must neither warn again
    // nor fail for want of a sorting group.
    node->SetOrder(10);
    EXPECT_EQ(capture.Count(LogType::Warning, "GroupSortingOrder:Initialize."), 1u);
    // The expected warning is removed, so that it is not left in the capture when the test ends.
    capture.Clear();
}

TEST_F(SortingComponentsTest, GroupsByHeightWithADestroyedGroupDropped) {
    Ref<SortingGroupsOrder> orderer = Make("Orderer")->AddComponent<SortingGroupsOrder>();
    auto groupAt = [&](const char* name, float y) {
        Ref<SceneObject> object = Make(name);
        object->transform()->set_position({0, y, 0});
        return object->AddComponent<Rendering::SortingGroup>();
    };
    Ref<Rendering::SortingGroup> three = groupAt("Three", 3), one = groupAt("One", 1), two = groupAt("Two", 2);
    Ref<Rendering::SortingGroup> gone = groupAt("Gone", 5);
    // The groups are passed out of height order on purpose. The highest gets the base order and
    // each lower one the next number: heights 3, 2 and 1 become 100, 101 and 102.
    orderer->AddSortingGroups(100, {three, one, two, gone});
    // At height 5 this group would have come first and taken 100. "Three" getting 100 shows that a
    // destroyed group leaves no gap in the numbering.
    Object::DestroyImmediate(gone->gameObject());
    orderer->UpdateByYAxis();
    EXPECT_EQ(three->sortingOrder(), 100);
    EXPECT_EQ(one->sortingOrder(), 102);
    EXPECT_EQ(two->sortingOrder(), 101);
    orderer->Clear();
    // Set to a value the orderer would not give, so that an update still holding the old list
    // would show up as 100.
    three->set_sortingOrder(0);
    orderer->UpdateByYAxis();
    EXPECT_EQ(three->sortingOrder(), 0) << "cleared lists order nothing";
}

TEST_F(SortingComponentsTest, EmojiFilterStripsTypedEmojiAndLeavesOtherListeners) {
    Ref<Canvas> canvas = MakeCanvas();
    Ref<SceneObject> object = MakeRect("Field", canvas->gameObject(), {300, 40});
    Ref<UI::Text> text = MakeRect("Text", object, {300, 40})->AddComponent<UI::Text>();
    Ref<UI::InputField> field = object->AddComponent<UI::InputField>();
    field->set_textComponent(text);
    std::vector<std::string> seen;
    // Added before the filter, so that the filter joins a field that already has a listener and
    // must take away only its own when it goes.
    field->onValueChanged().AddListener(System::Action<std::string>([&](std::string v) { seen.push_back(v); }));
    Ref<EmojiFilter> filter = object->AddComponent<EmojiFilter>();
    frames.Step();
    // The escapes are the four UTF-8 bytes of one emoji. A hex escape takes in every hex digit
    // that follows it, so text placed after the last one must not begin with 0-9 or a-f; "!" ends
    // it.
    field->set_text("hi\xF0\x9F\x98\x80!");
    EXPECT_EQ(field->text(), "hi!");
    Object::DestroyImmediate(filter);
    // What the listener saw while the filter was at work is not part of the check; from here
    // exactly one call is expected for one change.
    seen.clear();
    field->set_text("again\xF0\x9F\x98\x80");
    EXPECT_EQ(field->text(), "again\xF0\x9F\x98\x80") << "the filter is gone";
    EXPECT_EQ(seen.size(), 1u) << "the game's own listener stays";
}

} // namespace
