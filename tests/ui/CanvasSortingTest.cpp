/*
 * Checks how canvas nodes compute their sorting order and pass it on. Node builds small trees in
 * which a root has an order and a non-root an offset; changing a root updates the nodes that
 * follow it, and effects under a canvas move their renderers along. A frame is stepped once a tree
 * of nodes is built, while later order changes are checked without another frame.
 */
#include "UIComponentTestSupport.h"

#include "ui/sorting/SceneObjectLayers.h"
#include "ui/sorting/UICanvas.h"
#include "ui/sorting/UIEffectSortingOrder.h"
#include "ui/sorting/UIGraphicRaycaster.h"

#include "kiln/engine/render/LayerMask.h"
#include "kiln/engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace KilnEngine;
using namespace UITests;
using GameKits::UICanvas;
using GameKits::UIEffectSortingOrder;

namespace {

class CanvasSortingTest : public UIComponentTest {
protected:
    // A node on a new object; non-roots get an offset.
    Ref<UICanvas> Node(const std::string& name, const Ref<SceneObject>& parent, bool root, int value) {
        Ref<SceneObject> object = MakeRect(name, parent);
        Ref<UICanvas> node = object->AddComponent<UICanvas>();
        node->mIsRoot = root;
        if (root) node->mSortOrder = value;
        else node->mSortOrderOffset = value;
        // Counts the change events by node name, so nodes in one test need different names.
        node->OnSortingOrderChanged = [this, name](Ref<UICanvas>) { ++raised[name]; };
        return node;
    }
    static int Order(const Ref<UICanvas>& node) { return node->canvas()->sortingOrder(); }

    std::map<std::string, int> raised;
};

// B gets the root's order plus its offset: 100 + 5, then 200 + 5. Setters of the wrong kind do
// nothing: the offset of a root stays 0, and an order set on a non-root leaves 205.
TEST_F(CanvasSortingTest, ARootsOrderReachesItsNodesAndRaisesOnlyRealChanges) {
    Ref<UICanvas> a = Node("A", nullptr, true, 100);
    Ref<UICanvas> b = Node("B", Ref<SceneObject>(a->Owner()), false, 5);
    frames.Step();
    EXPECT_EQ(Order(a), 100);
    EXPECT_EQ(Order(b), 105);
    EXPECT_TRUE(b->canvas()->overrideSorting());
    EXPECT_EQ(b->RootCanvas(), a);
    EXPECT_EQ(b->canvas()->additionalShaderChannels(), AdditionalCanvasShaderChannels::All);

    // Drops the events raised during setup, so B's count covers the next change alone.
    raised.clear();
    a->set_SortingOrder(200);
    EXPECT_EQ(Order(b), 205);
    EXPECT_EQ(raised["B"], 1);
    a->set_SortingOrder(200);
    EXPECT_EQ(raised["B"], 1) << "the same order again raises nothing";

    a->set_SortOrderOffset(7);
    b->set_SortingOrder(999);
    EXPECT_EQ(a->SortOrderOffset(), 0) << "offsets belong to non-roots";
    EXPECT_EQ(Order(b), 205) << "orders belong to roots";
    b->set_SortOrderOffset(8);
    EXPECT_EQ(Order(b), 208);
}

// C and E hang under A, D under C, and F under E. D follows the nearest root, 300 + 1. F in Parent
// mode adds to E, 102 + 3 = 105; following the root would give 103.
TEST_F(CanvasSortingTest, NestedRootsKeepTheirOwnFollowersAndParentModeFollowsTheParent) {
    Ref<UICanvas> a = Node("A", nullptr, true, 100);
    Ref<UICanvas> c = Node("C", Ref<SceneObject>(a->Owner()), true, 300);
    Ref<UICanvas> d = Node("D", Ref<SceneObject>(c->Owner()), false, 1);
    Ref<UICanvas> e = Node("E", Ref<SceneObject>(a->Owner()), false, 2);
    Ref<UICanvas> f = Node("F", Ref<SceneObject>(e->Owner()), false, 3);
    f->mRelativeMode = UICanvas::RelativeMode::Parent;
    frames.Step();
    EXPECT_EQ(Order(d), 301);
    EXPECT_EQ(Order(e), 102);
    EXPECT_EQ(Order(f), 105) << "Parent mode: E's order plus its own offset";

    a->set_SortingOrder(500);
    EXPECT_EQ(Order(e), 502);
    EXPECT_EQ(Order(f), 505);
    EXPECT_EQ(Order(c), 300);
    EXPECT_EQ(Order(d), 301) << "D follows C";

    // The base also reaches the nested root, which a change of A's own order does not: D becomes
    // 300 + 1 + 10.
    a->UpdateSortingOrder(10);
    EXPECT_EQ(Order(a), 510) << "a script's base is added to every canvas order";
    EXPECT_EQ(Order(d), 311);
}

// With no root above it, the node leaves the canvas at 9 and does not apply its offset of 4.
// Reparenting takes effect without a frame step: 40 + 4 = 44.
TEST_F(CanvasSortingTest, ANodeWithoutANodeToFollowKeepsItsOrderAndRaisesNothing) {
    Ref<UICanvas> lone = Node("Lone", nullptr, false, 4);
    lone->canvas()->set_sortingOrder(9);
    frames.Step();
    EXPECT_EQ(Order(lone), 9);
    EXPECT_EQ(raised["Lone"], 0);
    Ref<UICanvas> root = Node("Root", nullptr, true, 40);
    frames.Step();
    lone->transform()->SetParent(root->transform(), false);
    EXPECT_EQ(Order(lone), 44) << "moved under a root: follows it";
}

// Switching events toggles the enabled flag of one raycaster. The mask set by hand must survive
// that, so the UI mask, 1 << 5, may not be applied again.
TEST_F(CanvasSortingTest, UIEventsSwitchTheSameRaycasterMaskedToTheUILayer) {
    LayerMask::SetLayerName(5, "UI");
    Ref<UICanvas> node = Node("Node", nullptr, true, 0);
    frames.Step();
    Ref<GameKits::UIGraphicRaycaster> raycaster = node->GetComponent<GameKits::UIGraphicRaycaster>();
    ASSERT_TRUE(raycaster);
    EXPECT_EQ(raycaster->blockingMask(), 1 << 5);
    raycaster->SetMaskLayer(1 << 9);
    node->set_IsEnableUIEvents(false);
    EXPECT_FALSE(raycaster->enabled());
    node->set_IsEnableUIEvents(true);
    EXPECT_TRUE(raycaster->enabled());
    EXPECT_EQ(raycaster->blockingMask(), 1 << 9) << "the mask is left alone";
    EXPECT_EQ(node->GetComponents<GameKits::UIGraphicRaycaster>().size(), 1u);
}

// The raycaster gets its own mask before the node is added, so a mask overwritten for want of a UI
// layer would show.
TEST_F(CanvasSortingTest, WithoutAUILayerTheRaycasterKeepsItsMaskAndOneErrorIsLogged) {
    LayerMask::SetLayerName(5, "");
    Ref<SceneObject> object = MakeRect("Node", nullptr);
    Ref<GameKits::UIGraphicRaycaster> raycaster = object->AddComponent<GameKits::UIGraphicRaycaster>();
    raycaster->SetMaskLayer(1 << 3);
    object->AddComponent<UICanvas>();
    frames.Step();
    EXPECT_EQ(raycaster->blockingMask(), 1 << 3);
    EXPECT_EQ(logs.Count(LogType::Error), 1);
}

// --- effects ---

class EffectSortingTest : public CanvasSortingTest {
protected:
    Ref<SpriteRenderer> Renderer(const std::string& name, const Ref<SceneObject>& parent, int order) {
        Ref<SpriteRenderer> renderer = Make(name, parent)->AddComponent<SpriteRenderer>();
        renderer->set_sortingOrder(order);
        return renderer;
    }
};

// The canvas order and the offset make the base, 50 + 10 = 60, to which a renderer adds its own
// recorded order: 60 + 1 and 60 + 3.
TEST_F(EffectSortingTest, RenderersFollowTheCanvasOrderPlusOffsetAndTheirRegionOrder) {
    Ref<UICanvas> canvasNode = Node("Canvas", nullptr, true, 50);
    frames.Step();
    Ref<SceneObject> effect = Make("Effect", Ref<SceneObject>(canvasNode->Owner()));
    Ref<SpriteRenderer> one = Renderer("One", effect, 1);
    Ref<SceneObject> threeObject = Make("Three", effect);
    Ref<SpriteRenderer> three = threeObject->AddComponent<SpriteRenderer>();
    three->set_sortingOrder(3);
    threeObject->SetActive(false);
    Ref<UIEffectSortingOrder> sorting = effect->AddComponent<UIEffectSortingOrder>();
    sorting->set_OrderOffset(10);
    EXPECT_TRUE(sorting->isInit());
    EXPECT_EQ(one->sortingOrder(), 61);
    EXPECT_EQ(three->sortingOrder(), 63) << "inactive renderers are kept in order too";
    EXPECT_EQ(sorting->_addedSortingOrder, 60);

    canvasNode->set_SortingOrder(70);
    EXPECT_EQ(one->sortingOrder(), 81) << "follows the canvas";

    // Without region order the renderers share the bare base, 70 + 10 = 80; their recorded orders
    // survive for switching it back on.
    sorting->set_KeepRegionOrder(false);
    EXPECT_EQ(one->sortingOrder(), 80);
    EXPECT_EQ(three->sortingOrder(), 80);
    sorting->set_KeepRegionOrder(true);

    Ref<SpriteRenderer> late = Renderer("Late", effect, 2);
    sorting->AppendGameObject(Ref<SceneObject>(late->Owner()));
    EXPECT_EQ(late->sortingOrder(), 82);
    // Recording the current 82 as the renderer's own order here would give 80 + 82 = 162.
    sorting->AppendGameObject(Ref<SceneObject>(late->Owner()));
    EXPECT_EQ(late->sortingOrder(), 82) << "already recorded: only recomputed";

    sorting->RemoveGameObject(Ref<SceneObject>(one->Owner()));
    EXPECT_EQ(one->sortingOrder(), 1) << "back to its recorded order";
    canvasNode->set_SortingOrder(90);
    EXPECT_EQ(one->sortingOrder(), 1);
    EXPECT_EQ(three->sortingOrder(), 103);

    // The one handler that remains is the counter set in Node; one left by the effect would make
    // it two.
    Object::DestroyImmediate(Ref<SceneObject>(sorting->Owner()));
    canvasNode->set_SortingOrder(95);
    EXPECT_EQ(canvasNode->OnSortingOrderChanged.Count(), 1u) << "the destroyed effect left no handler";
}

// Mid is inactive, so a 7 on Leaf shows that the walk does not stop at inactive objects. The
// second GetOrAddComponent call returns the component the first one added, and a null object gives
// an empty reference.
TEST_F(CanvasSortingTest, LayersAreSetOverTheWholeSubtreeEitherWay) {
    Ref<SceneObject> top = Make("Top");
    Ref<SceneObject> mid = Make("Mid", top);
    Ref<SceneObject> leaf = Make("Leaf", mid);
    mid->SetActive(false);
    GameKits::SetLayerRecursive(top, 7);
    EXPECT_EQ(leaf->layer(), 7);
    GameKits::SetLayerAll(top, 9);
    EXPECT_EQ(top->layer(), 9);
    EXPECT_EQ(mid->layer(), 9);
    EXPECT_EQ(leaf->layer(), 9);
    const Ref<SpriteRenderer> added = GameKits::GetOrAddComponent<SpriteRenderer>(leaf);
    EXPECT_EQ(GameKits::GetOrAddComponent<SpriteRenderer>(leaf), added);
    EXPECT_FALSE(GameKits::GetOrAddComponent<SpriteRenderer>(nullptr));
}

} // namespace
