/*
 * Covers three ways in which UI code finds or points at nodes: binding children by name prefix,
 * placing a tip box beside a target, and waiting for a node that may not exist yet. Each has its
 * own fixture that builds a small tree and then drives the component directly. The binding and tip
 * tests read results straight after a call. The lookup tests also step frames, because unanswered
 * searches are retried there, and they record what each callback heard.
 */
#include "UIComponentTestSupport.h"

#include "ui/nodes/NewbieGuideFindNode.h"
#include "ui/nodes/PrefabDesigner.h"
#include "ui/nodes/TipsAdaptor.h"

#include "kiln/engine/Time.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace KilnEngine;
using namespace UITests;

namespace {

class PrefabDesignerTest : public UIComponentTest {
protected:
    // Root
    //   _A
    //   __B / _C
    //   _D (own designer) / _E
    PrefabDesignerTest() {
        // The second node, __B, is not kept as a member; the tests reach it as the parent of c.
        root = Make("Root");
        designer = root->AddComponent<PrefabDesigner>();
        a = Make("_A", root);
        Ref<SceneObject> b = Make("__B", root);
        c = Make("_C", b);
        d = Make("_D", root);
        d->AddComponent<PrefabDesigner>();
        e = Make("_E", d);
        Make("plain", root);
    }
    // Names in array order, so that order is compared too; a destroyed entry appears as <dead>
    // instead of being dereferenced.
    std::vector<std::string> Bound() const {
        std::vector<std::string> names;
        for (const auto& node : designer->BindedObjects) names.push_back(node ? node->name() : "<dead>");
        return names;
    }

    Ref<SceneObject> root, a, c, d, e;
    Ref<PrefabDesigner> designer;
};

// A single underscore binds a node, and a double one binds it but closes everything below. A child
// with its own designer is also bound but not entered, until SkipChildDesigner is turned off and
// _E appears.
TEST_F(PrefabDesignerTest, BindsUnderscoreNodesAndStopsAtClosedNodes) {
    designer->RebuildRuntime();
    EXPECT_EQ(Bound(), (std::vector<std::string>{"_A", "__B", "_D"}));
    designer->SkipChildDesigner = false;
    designer->RebuildRuntime();
    EXPECT_EQ(Bound(), (std::vector<std::string>{"_A", "__B", "_D", "_E"})) << "C stays hidden below __B";
    EXPECT_EQ(designer->GetGameObject("_E"), e);
    EXPECT_EQ(designer->GetTransform("_D"), d->transform());
    EXPECT_FALSE(designer->GetGameObject("_C"));
    EXPECT_FALSE(designer->GetGameObject("_a")) << "names match case-sensitively";
}

TEST_F(PrefabDesignerTest, AnUnchangedRebuildKeepsTheArrayAndTheFirstOfEqualNamesWins) {
    designer->RebuildRuntime();
    // The same nodes in another order: kept as they were.
    std::reverse(designer->BindedObjects.begin(), designer->BindedObjects.end());
    const auto before = designer->BindedObjects;
    designer->RebuildRuntime();
    EXPECT_EQ(designer->BindedObjects, before);

    a->set_name("A");
    designer->RebuildRuntime();
    // One node fewer makes the set differ, so the array is rewritten, now in search order again.
    EXPECT_EQ(Bound(), (std::vector<std::string>{"__B", "_D"}));

    // Created last, so it comes after d among the children of root.
    Ref<SceneObject> twin = Make("_D", root);
    designer->RebuildRuntime();
    EXPECT_EQ(designer->GetGameObject("_D"), d) << "the first in search order";
    Object::DestroyImmediate(twin);
    for (auto& child : {a, d}) child->set_name("x");
    // Destroys __B together with _C. _E keeps its name, but it lies under a node with its own
    // designer and is skipped, so nothing is left to bind.
    Object::DestroyImmediate(Ref<SceneObject>(c->transform()->parent()->Owner()));
    designer->RebuildRuntime();
    EXPECT_TRUE(designer->BindedObjects.empty());
    EXPECT_FALSE(designer->GetGameObject("_D"));
}

// --- tips ---

class TipsTest : public UIComponentTest {
protected:
    // A 1000 x 800 root; the tip box 200 x 100 with its pivot top-left.
    TipsTest() : canvas(MakeCanvas()) {
        // The root is centred, so its edges lie at x = ±500 and y = ±400, which the expected
        // numbers below count from.
        Ref<SceneObject> rootObject = MakeRect("TipsRoot", Ref<SceneObject>(canvas->Owner()), {1000, 800});
        tips = rootObject->AddComponent<UC::TipsAdaptor>();
        tips->_tipsRoot = rootObject->GetComponent<RectTransform>();
        tips->_tipsContainer = MakeRect("Box", rootObject, {200, 100})->GetComponent<RectTransform>();
        // With this pivot the box's local position is its top-left corner: the box extends 200 to
        // the right and 100 down from it.
        tips->_tipsContainer->set_pivot({0, 1});
        for (auto* arrow : {&tips->_leftArrow, &tips->_rightArrow, &tips->_topArrow, &tips->_bottomArrow})
            *arrow = MakeRect("Arrow", rootObject, {20, 20})->GetComponent<RectTransform>();
        target = MakeRect("Target", rootObject, {60, 40})->GetComponent<RectTransform>();
    }
    // Moves the one shared target and shows the tip again, so every call after the first also has
    // to undo the arrow of the call before.
    Vector3 ShowAt(float x, float y) {
        target->set_anchoredPosition({x, y});
        tips->Show(target);
        return tips->_tipsContainer->localPosition();
    }
    static bool Shown(const Ref<RectTransform>& arrow) { return arrow->Owner()->activeSelf(); }

    Ref<Canvas> canvas;
    Ref<UC::TipsAdaptor> tips;
    Ref<RectTransform> target;
};

TEST_F(TipsTest, TargetsNearASideGetTheTipBesideThem) {
    const Vector3 left = ShowAt(480, 0);
    // Box width 200, half the target's width 30 and a gap of 25, so the box starts at 225; its top
    // at 50 centres it on the target.
    EXPECT_FLOAT_EQ(left.x, 480 - (200 + 30 + 25)) << "right edge: the tip on the left";
    EXPECT_FLOAT_EQ(left.y, 50);
    // A tip to the left of the target uses its right arrow, the side that faces the target.
    EXPECT_TRUE(Shown(tips->_rightArrow));
    EXPECT_FALSE(Shown(tips->_leftArrow));

    const Vector3 right = ShowAt(-490, -380);
    EXPECT_FLOAT_EQ(right.x, -490 + 30 + 25);
    // Centred on the target the top would be -380 + 50 = -330 and the bottom -430, past the edge
    // at -400, so the top ends up at -300.
    EXPECT_FLOAT_EQ(right.y, 100 - 400) << "lowered to stay inside the bottom";
    EXPECT_TRUE(Shown(tips->_leftArrow));
    EXPECT_FALSE(Shown(tips->_rightArrow));
}

TEST_F(TipsTest, MiddleTargetsGetTheTipAboveOrBelowInsideTheSideEdges) {
    const Vector3 middle = ShowAt(0, 0);
    EXPECT_FLOAT_EQ(middle.x, -100);
    // Half the target's height, the box height and the gap: the top is at 145 and the bottom at
    // 45.
    EXPECT_FLOAT_EQ(middle.y, 20 + 100 + 25) << "above";
    EXPECT_TRUE(Shown(tips->_bottomArrow));
    EXPECT_NEAR(tips->_bottomArrow->anchoredPosition().x, 0, 1e-3) << "the arrow points at the target's centre";

    const Vector3 nearRight = ShowAt(400, 0);
    // Centred, the box would span 300 to 500 and touch the edge; it is moved to 290.
    EXPECT_FLOAT_EQ(nearRight.x, 500 - 200 - 10) << "10 units inside the right edge";
    const Vector3 nearLeft = ShowAt(-420, 0);
    // Centred, it would start at -520, outside the root; the limit is -490.
    EXPECT_FLOAT_EQ(nearLeft.x, 10 - 500);

    const Vector3 top = ShowAt(0, 250);
    // Above the target the box would reach up to 395, almost at the edge of 400, so it goes below
    // with its top at 205.
    EXPECT_FLOAT_EQ(top.y, 250 - 20 - 25) << "close to the top: below the target";
    EXPECT_TRUE(Shown(tips->_topArrow));
    EXPECT_FALSE(Shown(tips->_bottomArrow));
}

// --- guide lookup ---

class GuideLookupTest : public UIComponentTest {
protected:
    GuideLookupTest() {
        root = Make("UIRoot");
        finder = Make("Guide")->AddComponent<Newbie::NewbieGuideFindNode>();
        frames.Step();
    }
    // Notes the path, the frame number and a mark for a null node; the tests compare counts and
    // path prefixes.
    Newbie::NewbieGuideFindNode::FindCallback Record() {
        return [this](std::string path, Ref<Transform> node) {
            heard.push_back(path + "@" + std::to_string(Time::frameCount()) + (node ? "" : "<null>"));
        };
    }

    Ref<SceneObject> root;
    Ref<Newbie::NewbieGuideFindNode> finder;
    std::vector<std::string> heard;
};

// A node that exists is answered inside the call itself. One that does not is kept as pending and
// searched for again as frames pass. A root that cannot be found is logged and never queued.
TEST_F(GuideLookupTest, ANodeThatAppearsLaterIsAnsweredInThatFrame) {
    Make("Panel", root);
    finder->TryFindNode(1, "UIRoot", "Panel", Record());
    ASSERT_EQ(heard.size(), 1u) << "found at once";
    finder->TryFindNode(2, "UIRoot", "Panel/Button", Record());
    frames.Step(2);
    EXPECT_EQ(heard.size(), 1u);
    Make("Button", Ref<SceneObject>(root->transform()->Find("Panel")->Owner()));
    frames.Step();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(finder->pendingCount(), 0u);

    finder->TryFindNode(3, "NoSuchRoot", "x", Record());
    EXPECT_TRUE(logs.Contains("GameObject.Find找不到名称 = NoSuchRoot 的根节点"));
    EXPECT_EQ(finder->pendingCount(), 0u);
}

TEST_F(GuideLookupTest, TwoFindableTasksAreAnsweredOneAFrameOldestFirst) {
    finder->TryFindNode(1, "UIRoot", "First", Record());
    finder->TryFindNode(2, "UIRoot", "Second", Record());
    finder->TryFindNode(3, "UIRoot", "Never", Record());
    // Made in the opposite order to the tasks, so the answers must follow the age of the tasks and
    // not that of the nodes.
    Make("Second", root);
    Make("First", root);
    frames.Step();
    // Second already exists as well, but has to wait for the next frame.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].substr(0, 5), "First");
    frames.Step();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].substr(0, 6), "Second");
    finder->RemoveFindNodeTask(3);
    EXPECT_EQ(finder->pendingCount(), 0u);
}

TEST_F(GuideLookupTest, ACallbackMayEditTheTasks) {
    Make("Ready", root);
    // This callback runs while the pending tasks are being worked through, and it removes one,
    // adds one that is answered at once and adds one that stays. It records nothing itself, so the
    // one entry in heard comes from Ready.
    finder->TryFindNode(1, "UIRoot", "Later", [this](std::string, Ref<Transform>) {
        finder->RemoveFindNodeTask(2);
        finder->TryFindNode(4, "UIRoot", "Ready", Record());
        finder->TryFindNode(5, "UIRoot", "Missing", Record());
    });
    finder->TryFindNode(2, "UIRoot", "Later", Record());
    Make("Later", root);
    frames.Step();
    EXPECT_EQ(heard.size(), 1u) << "the callback's own find answered at once, task 2 removed";
    EXPECT_EQ(finder->pendingCount(), 1u) << "only the missing one waits";
    finder->Owner()->SetActive(false);
    finder->Owner()->SetActive(true);
    EXPECT_EQ(finder->pendingCount(), 0u) << "enabling clears what is pending";
}

} // namespace
