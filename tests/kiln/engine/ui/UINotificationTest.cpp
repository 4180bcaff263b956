/*
 * Checks which UI behaviours hear of a rect, parent, canvas or canvas group change, and in what
 * order. A listener component writes the hooks it receives into the log it was given, so a test
 * builds a small hierarchy, makes a change and compares the log's entries. Where the whole log is
 * compared, the listeners go on after the setup or the log is cleared first. The last test reads a
 * transform's changed flag directly and needs no listener.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/UIBehaviour.h"

#include <vector>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

// Writes every UI notification as "<label>.<hook>".
class Listener : public EventSystems::UIBehaviour {
public:
    Listener(HookLog* log, std::string label) : m_Log(log), m_Label(std::move(label)) {}
    void OnRectTransformDimensionsChange() override { m_Log->Add(m_Label + ".Dimensions"); }
    void OnBeforeTransformParentChanged() override { m_Log->Add(m_Label + ".BeforeParent"); }
    void OnTransformParentChanged() override { m_Log->Add(m_Label + ".Parent"); }
    void OnCanvasHierarchyChanged() override { m_Log->Add(m_Label + ".CanvasHierarchy"); }
    void OnCanvasGroupChanged() override { m_Log->Add(m_Label + ".CanvasGroup"); }

private:
    // Borrowed, not owned: the tests pass the fixture's log, which has to outlive the listener.
    HookLog* m_Log;
    std::string m_Label;
};

using UINotificationTest = UITest;

TEST_F(UINotificationTest, EveryObjectWhoseRectChangesHearsIt) {
    Ref<SceneObject> root = MakeRect("Root", nullptr, {200, 200});
    Ref<SceneObject> stretched = MakeRect("Stretched", root);
    Ref<SceneObject> fixed = MakeRect("Fixed", root);
    Ref<RectTransform> stretchedRect = stretched->GetComponent<RectTransform>();
    // Anchors from zero to one with a zero size delta make this rect equal to its parent's, so it
    // follows the root's size. The fixed child keeps its own 100x100.
    stretchedRect->set_anchorMin(Vector2::zero());
    stretchedRect->set_anchorMax(Vector2::one());
    stretchedRect->set_sizeDelta(Vector2::zero());
    root->AddComponent<Listener>(&log, "root");
    stretched->AddComponent<Listener>(&log, "stretched");
    fixed->AddComponent<Listener>(&log, "fixed");

    // The expected order is child before parent: the stretched child reports its new size ahead of
    // the root whose size was set.
    root->GetComponent<RectTransform>()->set_sizeDelta({300, 200});
    EXPECT_EQ(log.Joined(), "stretched.Dimensions root.Dimensions") << "a fixed-size child keeps its rect";
    log.Clear();
    root->GetComponent<RectTransform>()->set_anchoredPosition({50, 0});
    EXPECT_EQ(log.Joined(), "") << "moving keeps every rect the same in its parent";

    // No clear is needed here, since the move above wrote nothing. The stretched rect still
    // follows the root to 100x100, but its disabled listener stays silent.
    stretched->GetComponent<Listener>()->set_enabled(false);
    root->GetComponent<RectTransform>()->set_sizeDelta({100, 100});
    EXPECT_EQ(log.Joined(), "root.Dimensions") << "only running behaviours hear it";
}

TEST_F(UINotificationTest, AMoveIsAnnouncedBeforeAndAfterAndResizesByTheNewParent) {
    Ref<SceneObject> small = MakeRect("Small", nullptr, {100, 100});
    Ref<SceneObject> large = MakeRect("Large", nullptr, {400, 400});
    Ref<SceneObject> child = MakeRect("Child", small);
    Ref<RectTransform> rect = child->GetComponent<RectTransform>();
    rect->set_anchorMin(Vector2::zero());
    rect->set_anchorMax(Vector2::one());
    rect->set_sizeDelta(Vector2::zero());
    child->AddComponent<Listener>(&log, "child");

    // Passing false keeps the local values instead of the world position, so the stretched anchors
    // resolve against the new parent and the width goes from 100 to 400. The canvas hook arrives
    // although neither parent has a canvas.
    rect->SetParent(large->transform(), false);
    EXPECT_EQ(log.Joined(), "child.BeforeParent child.Dimensions child.CanvasHierarchy child.Parent");
    EXPECT_EQ(rect->rect().width, 400.0f);
}

TEST_F(UINotificationTest, CanvasesAndGroupsTellTheirSubtree) {
    Ref<SceneObject> root = MakeRect("Root", nullptr);
    Ref<SceneObject> leaf = MakeRect("Leaf", root);
    leaf->AddComponent<Listener>(&log, "leaf");

    // The leaf already listens, so adding the enabled canvas gives the first entry and disabling
    // it the second.
    Ref<Canvas> canvas = root->AddComponent<Canvas>();
    canvas->set_enabled(false);
    EXPECT_EQ(log.Count("leaf.CanvasHierarchy"), 2u) << "enabled, then disabled";

    Ref<CanvasGroup> group = root->AddComponent<CanvasGroup>();
    // Drops what the canvas steps logged, so the joined text below holds just the group's changes.
    // Four calls follow but three entries are expected, as the second alpha of 0.5 changes
    // nothing.
    log.Clear();
    group->set_alpha(0.5f);
    group->set_alpha(0.5f);
    group->set_interactable(false);
    group->set_enabled(false);
    EXPECT_EQ(log.Joined(), "leaf.CanvasGroup leaf.CanvasGroup leaf.CanvasGroup") << "an unchanged value says nothing";
}

TEST_F(UINotificationTest, TransformHasChangedCoversAncestorsUntilCleared) {
    Ref<SceneObject> parent = Make("Parent");
    Ref<SceneObject> child = Make("Child", parent);
    Ref<Transform> t = child->transform();
    EXPECT_TRUE(t->hasChanged()) << "new transforms start changed";
    t->set_hasChanged(false);
    // The parent's flag is cleared as well, so that the later checks can tell a new change from
    // the initial state.
    parent->transform()->set_hasChanged(false);
    EXPECT_FALSE(t->hasChanged());
    parent->transform()->set_localPosition({1, 2, 3});
    EXPECT_TRUE(t->hasChanged());
    EXPECT_TRUE(parent->transform()->hasChanged());
    // The parent's flag is still set at this point, so the child reading false shows that it does
    // not simply pass on its parent's flag.
    t->set_hasChanged(false);
    EXPECT_FALSE(t->hasChanged()) << "clearing the child leaves the parent's flag alone";
    EXPECT_TRUE(parent->transform()->hasChanged());

    Ref<SceneObject> other = Make("Other");
    t->SetParent(other->transform());
    EXPECT_TRUE(t->hasChanged()) << "a move counts";
}

} // namespace
