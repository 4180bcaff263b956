/*
 * Checks the rules of canvases and canvas groups that depend on the hierarchy, and the limits on
 * the values set on them. The tests build small object trees, change a component and read the
 * result back straight away, without stepping a frame. Lookups go upwards from an object, to find
 * the nearest and the root canvas or to combine the groups above it.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/Image.h"

#include <limits>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

using CanvasTest = EngineTest;

TEST_F(CanvasTest, NestedCanvasesKnowTheirRoot) {
    Ref<SceneObject> screen = Make("Screen");
    Ref<Canvas> root = screen->AddComponent<Canvas>();
    // The object in between has no canvas, so the search for a parent canvas has to go on past it.
    Ref<SceneObject> popup = Make("Popup", Make("Middle", screen));
    Ref<Canvas> nested = popup->AddComponent<Canvas>();
    // Overriding the sorting doesn't turn a nested canvas into a root.
    nested->set_overrideSorting(true);
    Ref<UI::Image> image = Make("Image", popup)->AddComponent<UI::Image>();

    EXPECT_TRUE(root->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_TRUE(nested->rootCanvas() == root);
    EXPECT_TRUE(image->canvas() == nested) << "the nearest canvas draws it";
    root->set_enabled(false);
    EXPECT_TRUE(nested->isRootCanvas()) << "a disabled canvas doesn't count";
    EXPECT_TRUE(nested->rootCanvas() == nested);
}

TEST_F(CanvasTest, SortingValuesAreKeptInTheEngineRanges) {
    Ref<Canvas> canvas = Make("Screen")->AddComponent<Canvas>();
    canvas->set_sortingOrder(32767);
    EXPECT_EQ(canvas->sortingOrder(), 32767);
    // Orders out of range are clamped to the nearer limit rather than refused or wrapped round.
    canvas->set_sortingOrder(40000);
    EXPECT_EQ(canvas->sortingOrder(), Canvas::MaxSortingOrder);
    canvas->set_sortingOrder(-40000);
    EXPECT_EQ(canvas->sortingOrder(), Canvas::MinSortingOrder);
    canvas->set_sortingLayerName("");
    EXPECT_EQ(canvas->sortingLayerName(), Canvas::DefaultSortingLayerName);
    // A scale must be positive and finite. Other values are refused with an exception and leave
    // the factor at 1.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_THROW(canvas->set_scaleFactor(bad), System::ArgumentOutOfRangeException) << bad;
    EXPECT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(CanvasTest, GroupsCombineUpTheHierarchy) {
    Ref<SceneObject> outer = Make("Outer");
    Ref<SceneObject> inner = Make("Inner", outer);
    Ref<SceneObject> leaf = Make("Leaf", inner);
    Ref<CanvasGroup> outerGroup = outer->AddComponent<CanvasGroup>();
    Ref<CanvasGroup> innerGroup = inner->AddComponent<CanvasGroup>();
    outerGroup->set_alpha(0.5f);
    innerGroup->set_alpha(0.5f);
    // Alpha multiplies along the chain: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(CanvasGroup::CombinedAlpha(leaf.Get()), 0.25f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(leaf.Get()));

    outerGroup->set_interactable(false);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(leaf.Get()));
    // This cuts off the groups above inner for both results: the outer refusal no longer counts,
    // and alpha is inner's 0.5 alone.
    innerGroup->set_ignoreParentGroups(true);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(leaf.Get()));
    EXPECT_FLOAT_EQ(CanvasGroup::CombinedAlpha(leaf.Get()), 0.5f);

    // Unlike the scale factor, alpha is clamped to between 0 and 1 without an exception, and a NaN
    // leaves it reading 1.
    innerGroup->set_alpha(3.0f);
    EXPECT_EQ(innerGroup->alpha(), 1.0f);
    innerGroup->set_alpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(innerGroup->alpha(), 1.0f);
    innerGroup->set_alpha(-1.0f);
    EXPECT_EQ(innerGroup->alpha(), 0.0f);
}

} // namespace
