// The clip components and their watcher: which container a component
// finds (scroll view preferred, masks otherwise), the rectangle it writes
// into its materials, moves below and above the watcher's threshold, a
// padded rect mask, late attaching, renderer groups and the skeleton's
// rebuilds, and what happens when a partner or the container is missing.

#include "kiln/engine/ui/UITestSupport.h"

#include "ui/framework/GraphicAddtiveClip.h"
#include "ui/framework/GroupClip.h"
#include "ui/framework/RendererAdditiveClip.h"
#include "ui/framework/ViewRectClipWatcher.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/render/MeshRenderer.h"
#include "kiln/engine/skeletal/SkeletonAnimation.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Mask.h"
#include "kiln/engine/ui/RectMask2D.h"
#include "kiln/engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace KilnEngine;
using namespace LuaFramework;

namespace {

using Clip = std::array<float, 4>; // min x, min y, max x, max y

// The bound that stands for "no clipping". It is negated for both minima and used as it is for
// both maxima, so a component that found no container compares equal to kUnbounded.
constexpr float kOpen = AdditiveClipBase::kNoClip;
constexpr Clip kUnbounded{-kOpen, -kOpen, kOpen, kOpen};

// Records every rectangle it is given.
class ClipRecorder : public AdditiveClipBase {
public:
    static constexpr const char* TypeName = "Tests.ClipRecorder";
    std::vector<Clip> clips;
    // Appending instead of overwriting lets a test check two things: the current rectangle through
    // back(), and whether a notification came at all through size().
    void SetClip(float x1, float y1, float x2, float y2) override { clips.push_back({x1, y1, x2, y2}); }
};

// Reads the four floats in the order of Clip, so that the result compares directly with a literal
// such as {-100, -150, 100, 150}.
Clip ClipOf(const Material& material) {
    return {material.GetFloat("_MinX"), material.GetFloat("_MinY"), material.GetFloat("_MaxX"),
            material.GetFloat("_MaxY")};
}

// Dereferences the material copy without a check, so it only suits a component that sits beside a
// graphic. The test without a graphic looks at CloneMaterial() itself instead.
Clip ClipOf(const Ref<GraphicAddtiveClip>& clip) { return ClipOf(*clip->CloneMaterial()); }

class ClipComponentsTest : public KilnTests::UITest {
protected:
    // A scroll view "Scroll" with a viewport and a content object under it.
    struct ScrollView {
        Ref<SceneObject> scroll, viewport, content;
    };
    // Builds the hierarchy without any mask; each test adds the masks it needs before it adds a
    // clip component. The default 200 by 300 is centred on the origin, which is where the
    // rectangle {-100, -150, 100, 150} in the later tests comes from.
    ScrollView MakeScrollView(Vector2 size = {200, 300}) {
        ScrollView view;
        view.scroll = MakeRect("Scroll", nullptr, size);
        view.viewport = MakeRect("Viewport", view.scroll, size);
        view.content = MakeRect("Content", view.viewport, {size.x, size.y * 4});
        Ref<UI::ScrollRect> rect = view.scroll->AddComponent<UI::ScrollRect>();
        rect->set_viewport(RectTransform::Of(view.viewport.TryGet()));
        rect->set_content(RectTransform::Of(view.content.TryGet()));
        return view;
    }
    // An image that clips, under `parent`; its object is left inactive when
    // `asleep`, so a test can set the component up before it is enabled.
    Ref<GraphicAddtiveClip> ClippedImage(const Ref<SceneObject>& parent, bool asleep = false) {
        Ref<SceneObject> item = MakeRect("Item", parent, {50, 50});
        item->AddComponent<UI::Image>();
        // This must come before the clip component is added. On an active object the component
        // looks for its container at once, and a preference set afterwards would miss that first
        // search.
        if (asleep) item->SetActive(false);
        return item->AddComponent<GraphicAddtiveClip>();
    }
};

// --- finding the container ---

enum Where { ViewportRect, ViewportStencil, ScrollRect2D, ScrollStencil };
// The masks are listed from most to least preferred, so index 0 names the expected winner whenever
// the list is not empty.
struct ContainerCase {
    const char* name;
    std::vector<Where> masks;
    int expected; // index into masks, -1: none
};

// Each row drops the winner of the row before it, so the next mask in the order of preference has
// to take over. The last row has none left and expects the unbounded rectangle.
TEST_F(ClipComponentsTest, AScrollViewPrefersItsViewportsRectMaskThenStencilThenItsOwn) {
    const std::vector<ContainerCase> cases = {
        {"all four", {ViewportRect, ViewportStencil, ScrollRect2D, ScrollStencil}, 0},
        {"viewport stencil before scroll's rect mask", {ViewportStencil, ScrollRect2D, ScrollStencil}, 0},
        {"scroll's rect mask before its stencil", {ScrollRect2D, ScrollStencil}, 0},
        {"scroll's stencil", {ScrollStencil}, 0},
        {"no mask at all", {}, -1},
    };
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView view = MakeScrollView();
        // Runs parallel to c.masks: entry i is the object that carries mask i, so `expected` can
        // index both. The first two kinds of mask go on the viewport, the other two on the scroll
        // object.
        std::vector<Ref<SceneObject>> holders;
        for (Where where : c.masks) {
            Ref<SceneObject> holder = (where == ViewportRect || where == ViewportStencil) ? view.viewport : view.scroll;
            if (where == ViewportRect || where == ScrollRect2D) holder->AddComponent<UI::RectMask2D>();
            else holder->AddComponent<UI::Mask>();
            holders.push_back(holder);
        }
        Ref<GraphicAddtiveClip> clip = ClippedImage(view.content);
        if (c.expected < 0) {
            EXPECT_FALSE(clip->watcher());
            EXPECT_EQ(ClipOf(clip), kUnbounded);
        } else {
            ASSERT_TRUE(clip->watcher());
            EXPECT_EQ(clip->watcher()->gameObject(), holders[static_cast<size_t>(c.expected)]);
        }
        // Every row builds its own scroll view, so this one goes before the next row starts.
        Object::DestroyImmediate(view.scroll);
    }
}

// The same stencil is tried with both settings. With the default preference the search wants a
// scroll view and finds none; with the preference off it accepts the mask, and the 100 by 80
// object gives half sizes of 50 and 40.
TEST_F(ClipComponentsTest, UnderAStencilOutsideAScrollViewOnlyTheMaskSearchClips) {
    Ref<SceneObject> masked = MakeRect("Masked", nullptr, {100, 80});
    masked->AddComponent<UI::Image>();
    masked->AddComponent<UI::Mask>();
    Ref<GraphicAddtiveClip> preferring = ClippedImage(masked);
    EXPECT_EQ(ClipOf(preferring), kUnbounded) << "no scroll view, no container";

    Ref<GraphicAddtiveClip> masking = ClippedImage(masked, true);
    masking->set_PreferScrollRect(false);
    masking->gameObject()->SetActive(true);
    EXPECT_EQ(ClipOf(masking), (Clip{-50, -40, 50, 40}));
    EXPECT_EQ(masking->watcher()->gameObject(), masked);
}

// --- the watcher ---

TEST_F(ClipComponentsTest, OnlyAMoveAboveTheThresholdRecomputesAndTellsEveryListener) {
    ScrollView view = MakeScrollView();
    view.viewport->AddComponent<UI::RectMask2D>();
    Ref<ClipRecorder> first = Make("First", view.content)->AddComponent<ClipRecorder>();
    Ref<ClipRecorder> second = Make("Second", view.content)->AddComponent<ClipRecorder>();
    // Both recorders sit under the same viewport and must share one watcher; otherwise the counts
    // below would not show that a single move reaches every listener.
    ASSERT_EQ(first->watcher(), second->watcher());
    frames.Step();
    // The counts are taken after a full frame, so calls made while the components were being
    // enabled do not enter the comparison.
    const size_t before = first->clips.size(), secondBefore = second->clips.size();
    ASSERT_EQ(first->clips.back(), (Clip{-100, -150, 100, 150}));

    // The scroll object is moved, not the viewport below it, so the watcher has to notice a change
    // that it only inherits from a parent.
    view.scroll->transform()->set_position({0.000001f, 0, 0});
    frames.Step();
    EXPECT_EQ(first->clips.size(), before) << "a move of 0.000001 is below the threshold";

    // The position is absolute, not a further step. Measured from the start it is 0.001, which
    // takes the left edge from -100 to -99.999 and the right edge from 100 to 100.001.
    view.scroll->transform()->set_position({0.001f, 0, 0});
    frames.Step();
    ASSERT_EQ(first->clips.size(), before + 1);
    ASSERT_EQ(second->clips.size(), secondBefore + 1);
    EXPECT_FLOAT_EQ(first->clips.back()[0], -100 + 0.001f);
    EXPECT_FLOAT_EQ(second->clips.back()[2], 100 + 0.001f);
    frames.Step();
    EXPECT_EQ(first->clips.size(), before + 1) << "standing still tells nobody";
}

// The scale is put on the container itself, so the padding, given in the container's own units,
// has to grow with it.
struct PaddingCase {
    const char* name;
    float scale;
};

// Each padding value moves one edge inwards from the plain rectangle {-100, -150, 100, 150}: left
// 10 gives -90, bottom 20 gives -130, right 30 gives 70 and top 40 gives 110. At scale 2 the whole
// result doubles to {-180, -260, 140, 220}.
TEST_F(ClipComponentsTest, APaddedRectMaskShrinksTheRectangleInTheContainersUnits) {
    for (const PaddingCase& c : {PaddingCase{"scale 1", 1.0f}, PaddingCase{"scale 2", 2.0f}}) {
        SCOPED_TRACE(c.name);
        Ref<SceneObject> container = MakeRect("Masked", nullptr, {200, 300});
        container->transform()->set_localScale({c.scale, c.scale, 1});
        Ref<UI::RectMask2D> mask = container->AddComponent<UI::RectMask2D>();
        mask->set_padding({10, 20, 30, 40}); // left, bottom, right, top
        Ref<GraphicAddtiveClip> clip = ClippedImage(container, true);
        clip->set_PreferScrollRect(false);
        clip->gameObject()->SetActive(true);

        // 40 narrower, 60 shorter, centred 10 left of and 10 below the centre.
        const float s = c.scale;
        EXPECT_EQ(ClipOf(clip), (Clip{-90 * s, -130 * s, 70 * s, 110 * s}));
        // The padded rectangle is measured on a helper child of the container, so anything that
        // walks or counts the container's children will meet it.
        const Ref<RectTransform> proxy = clip->watcher()->proxy();
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->gameObject()->name(), ViewRectClipWatcher::kProxyName);
        EXPECT_EQ(proxy->parent(), container->transform());

        // Computing again reuses the proxy.
        const int children = container->transform()->childCount();
        // Two ways of computing again, an explicit reset and a move noticed in the next frame.
        // Neither may add a second helper child.
        clip->ResetClipRect();
        container->transform()->set_position({5, 0, 0});
        frames.Step();
        EXPECT_EQ(container->transform()->childCount(), children);
        // The move of 5 is in world units and is not scaled: the left edge becomes -85 at scale 1
        // and -175 at scale 2.
        EXPECT_EQ(ClipOf(clip)[0], -90 * s + 5);
        Object::DestroyImmediate(container);
    }
}

TEST_F(ClipComponentsTest, UnbindingAPaddedMaskDropsThePadding) {
    Ref<SceneObject> container = MakeRect("Masked", nullptr, {200, 300});
    container->AddComponent<UI::RectMask2D>()->set_padding({10, 20, 30, 40});
    Ref<GraphicAddtiveClip> clip = ClippedImage(container, true);
    clip->set_PreferScrollRect(false);
    clip->gameObject()->SetActive(true);
    ASSERT_EQ(ClipOf(clip)[0], -90);
    clip->enableRectMaskPadding = false;
    // Binding an empty mask makes the watcher forget the padding and tell its listeners straight
    // away. No frame is stepped before the check, and the left edge goes from -90 back to -100.
    clip->watcher()->BindMaskComp({});
    EXPECT_EQ(ClipOf(clip), (Clip{-100, -150, 100, 150}));
}

TEST_F(ClipComponentsTest, AttachingToAWatcherWithCornersAppliesTheRectangleAtOnce) {
    Ref<SceneObject> container = MakeRect("Container", nullptr, {60, 40});
    Ref<ViewRectClipWatcher> watcher = container->AddComponent<ViewRectClipWatcher>();
    // The container is active, so its watcher has measured it as soon as it was added. The
    // immediate result below depends on that.
    ASSERT_TRUE(watcher->hasCorners());
    Ref<ClipRecorder> late = Make("Late")->AddComponent<ClipRecorder>();
    ASSERT_EQ(late->clips.back(), kUnbounded) << "enabled outside any container";
    // No frame passes between this call and the checks, so attaching itself has to deliver the
    // rectangle. The watcher already on the container is used, not a second one.
    late->SetTargetClipRect(container);
    EXPECT_EQ(late->watcher(), watcher);
    EXPECT_EQ(late->clips.back(), (Clip{-30, -20, 30, 20}));

    // A watcher on an inactive container has no corners yet: it tells on waking.
    Ref<SceneObject> sleeping = MakeRect("Sleeping", nullptr, {10, 10});
    // The object has to be inactive before it becomes the target, so that the watcher it receives
    // cannot measure it yet.
    sleeping->SetActive(false);
    late->SetTargetClipRect(sleeping);
    EXPECT_EQ(watcher->listenerCount(), 0u) << "it left the old watcher";
    const size_t told = late->clips.size();
    // Waking measures the 10 by 10 object and tells the waiting listener within this call, again
    // without a frame step.
    sleeping->SetActive(true);
    ASSERT_GT(late->clips.size(), told);
    EXPECT_EQ(late->clips.back(), (Clip{-5, -5, 5, 5}));
}

TEST_F(ClipComponentsTest, DestroyedListenersAreSkippedAndDropped) {
    Ref<SceneObject> container = MakeRect("Container", nullptr, {60, 40});
    Ref<ViewRectClipWatcher> watcher = container->AddComponent<ViewRectClipWatcher>();
    std::vector<Ref<ClipRecorder>> listeners;
    for (int i = 0; i < 3; ++i) {
        listeners.push_back(Make("Listener")->AddComponent<ClipRecorder>());
        // The listeners are attached by hand, not through a container search, so the test alone
        // decides who is on the list.
        watcher->Attach(listeners.back());
    }
    // Destroyed without leaving (its object went before it could).
    Object::DestroyImmediate(listeners[1]);
    // listeners[0] is attached a second time and detached once, which leaves it with one entry.
    // Together with listeners[2], and without the destroyed one, that makes the two entries
    // expected after the next notification.
    watcher->Attach(listeners[0]);
    watcher->Dettach(listeners[0]);
    container->transform()->set_position({1, 0, 0});
    frames.Step();
    EXPECT_EQ(watcher->listenerCount(), 2u);
    // The 60 by 40 container has moved right by 1, so both x edges shift, from -30 to -29 and from
    // 30 to 31.
    EXPECT_EQ(listeners[2]->clips.back(), (Clip{-29, -20, 31, 20}));

    // A listener that destroys another while being told.
    Ref<ClipRecorder> doomed = listeners[2];
    // It records the rectangle first and then destroys its victim in the middle of the watcher's
    // work. Once the victim is gone the reference tests false, so later notifications only record.
    struct Destroyer : ClipRecorder {
        Ref<ClipRecorder> victim;
        void SetClip(float x1, float y1, float x2, float y2) override {
            ClipRecorder::SetClip(x1, y1, x2, y2);
            if (victim) Object::DestroyImmediate(victim->gameObject());
        }
    };
    Ref<Destroyer> destroyer = Make("Destroyer")->AddComponent<Destroyer>();
    destroyer->victim = doomed;
    watcher->Attach(destroyer);
    container->transform()->set_position({2, 0, 0});
    frames.Step();
    EXPECT_FALSE(doomed);
    EXPECT_EQ(destroyer->clips.back(), (Clip{-28, -20, 32, 20}));
    // One more round after the destruction: the dead listener has to be off the list by now, which
    // leaves the destroyer and listeners[0].
    container->transform()->set_position({3, 0, 0});
    frames.Step();
    EXPECT_EQ(watcher->listenerCount(), 2u);
}

TEST_F(ClipComponentsTest, AContainerWithoutALayoutRectangleIsUnboundedWithOneWarning) {
    // Made with Make instead of MakeRect, so there is nothing to measure. A watcher is still
    // attached; it just reports the unbounded rectangle.
    Ref<SceneObject> plain = Make("Plain");
    Ref<ClipRecorder> clip = Make("Clip")->AddComponent<ClipRecorder>();
    clip->SetTargetClipRect(plain);
    ASSERT_TRUE(clip->watcher());
    EXPECT_EQ(clip->clips.back(), kUnbounded);
    // Sleeping and waking puts the watcher through its start again, which must not repeat the
    // warning counted below.
    plain->SetActive(false);
    plain->SetActive(true);
    EXPECT_EQ(clip->clips.back(), kUnbounded);
    EXPECT_EQ(capture.Count(LogType::Warning, ViewRectClipWatcher::kNoRectWarning), 1u);
}

// Walks one listener through three ways of losing its container: a null target, a target that is
// already destroyed, and a watcher destroyed while the listener is attached. Each time watcher()
// has to be empty, and a later valid target has to work again.
TEST_F(ClipComponentsTest, AMissingOrDestroyedContainerOrWatcherMeansNoContainer) {
    Ref<SceneObject> container = MakeRect("Container", nullptr, {60, 40});
    Ref<ClipRecorder> clip = Make("Clip")->AddComponent<ClipRecorder>();
    clip->SetTargetClipRect(container);
    ASSERT_EQ(clip->clips.back(), (Clip{-30, -20, 30, 20}));
    clip->SetTargetClipRect(nullptr);
    EXPECT_FALSE(clip->watcher());
    EXPECT_EQ(clip->clips.back(), kUnbounded);

    clip->SetTargetClipRect(container);
    Ref<SceneObject> gone = MakeRect("Gone", nullptr, {10, 10});
    Object::DestroyImmediate(gone);
    // The reference is not null but its object is gone, and it has to be treated like the null
    // target above, including leaving the old container's watcher.
    clip->SetTargetClipRect(gone);
    EXPECT_FALSE(clip->watcher());
    EXPECT_EQ(clip->clips.back(), kUnbounded);
    EXPECT_EQ(container->GetComponent<ViewRectClipWatcher>()->listenerCount(), 0u);

    // A watcher destroyed under a listener counts as none; the search adds a new one.
    clip->SetTargetClipRect(container);
    // Only the component is destroyed; the container lives on. Setting the same container again
    // must therefore not be taken for "nothing changed".
    Object::DestroyImmediate(container->GetComponent<ViewRectClipWatcher>());
    EXPECT_FALSE(clip->watcher());
    clip->SetTargetClipRect(container);
    ASSERT_TRUE(clip->watcher());
    EXPECT_EQ(clip->watcher()->listenerCount(), 1u);
}

// --- the material writers ---

TEST_F(ClipComponentsTest, AGraphicClipsThroughItsOwnMaterialCopy) {
    ScrollView view = MakeScrollView();
    view.viewport->AddComponent<UI::RectMask2D>();
    // HasProperty serves as the witness here: the material is created without the clip values, so
    // finding "_MinX" on it later would mean that the component had written to the shared
    // material.
    Ref<Material> shared = Object::Create<Material>(std::string("Custom/Clipped"));
    Ref<SceneObject> item = MakeRect("Item", view.content, {50, 50});
    item->AddComponent<UI::Image>()->set_material(shared);
    Ref<GraphicAddtiveClip> clip = item->AddComponent<GraphicAddtiveClip>();
    ASSERT_TRUE(clip->CloneMaterial());
    EXPECT_NE(clip->CloneMaterial(), shared);
    EXPECT_EQ(item->GetComponent<UI::Image>()->material(), clip->CloneMaterial());
    EXPECT_EQ(clip->CloneMaterial()->shaderName(), "Custom/Clipped");
    EXPECT_EQ(ClipOf(clip), (Clip{-100, -150, 100, 150}));
    EXPECT_FALSE(shared->HasProperty("_MinX")) << "the shared material stays as it was";
}

// Both components are under a real container, so they do get a watcher. The move makes it tell
// them a rectangle they have nowhere to write, and the empty error and exception counts show that
// this passes quietly.
TEST_F(ClipComponentsTest, ComponentsWithoutTheirPartnerDoNothing) {
    ScrollView view = MakeScrollView();
    view.viewport->AddComponent<UI::RectMask2D>();
    Ref<GraphicAddtiveClip> graphic = Make("NoGraphic", view.content)->AddComponent<GraphicAddtiveClip>();
    Ref<RendererAdditiveClip> renderer = Make("NoRenderer", view.content)->AddComponent<RendererAdditiveClip>();
    view.scroll->transform()->set_position({1, 0, 0});
    frames.Step();
    EXPECT_FALSE(graphic->CloneMaterial());
    EXPECT_FALSE(renderer->Renderer());
    EXPECT_TRUE(renderer->CloneMaterials().empty());
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_EQ(capture.Count(LogType::Exception), 0u);
}

TEST_F(ClipComponentsTest, ARendererClipsThroughCopiesOfEachSharedMaterial) {
    ScrollView view = MakeScrollView();
    view.viewport->AddComponent<UI::RectMask2D>();
    Ref<SceneObject> effect = Make("Effect", view.content);
    Ref<MeshRenderer> mesh = effect->AddComponent<MeshRenderer>();
    Ref<Material> a = Object::Create<Material>(std::string("Custom/A"));
    Ref<Material> b = Object::Create<Material>(std::string("Custom/B"));
    // The empty slot is put in the middle so that a copy list that skipped it would be noticed: b
    // would then land at index 1 instead of 2.
    mesh->set_sharedMaterials({a, nullptr, b});
    Ref<RendererAdditiveClip> clip = effect->AddComponent<RendererAdditiveClip>();
    ASSERT_EQ(clip->Renderer(), mesh.Cast<Renderer>());
    const auto& copies = clip->CloneMaterials();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_FALSE(copies[1]) << "an empty slot stays empty";
    EXPECT_EQ(copies[0]->shaderName(), "Custom/A");
    EXPECT_EQ(copies[2]->shaderName(), "Custom/B");
    EXPECT_EQ(mesh->sharedMaterials(), copies);
    EXPECT_EQ(ClipOf(*copies[2]), (Clip{-100, -150, 100, 150}));
    EXPECT_FALSE(a->HasProperty("_MinX"));

    view.scroll->transform()->set_position({0, 10, 0});
    frames.Step();
    EXPECT_EQ(ClipOf(*copies[0]), (Clip{-100, -140, 100, 160}));
    // The renderer still holds the same copies after the move, so new rectangles are written into
    // the existing materials and no fresh copies are made. Both y edges moved up by 10, from -150
    // to -140 and from 150 to 160.
    EXPECT_EQ(mesh->sharedMaterials(), copies);
}

// --- groups ---

class GroupClipTest : public ClipComponentsTest {
protected:
    // A group with two renderers below it, one of them inactive.
    Ref<GroupClip> MakeGroup(const Ref<SceneObject>& parent) {
        Ref<SceneObject> root = Make("Group", parent);
        for (const char* name : {"Body", "Glow"}) {
            Ref<MeshRenderer> mesh = Make(name, root)->AddComponent<MeshRenderer>();
            mesh->set_sharedMaterial(Object::Create<Material>(std::string("Custom/Group")));
            meshes.push_back(mesh);
        }
        // "Glow" is put to sleep before the group is added, so the group can only reach it if its
        // search includes inactive objects.
        meshes.back()->gameObject()->SetActive(false);
        return root->AddComponent<GroupClip>();
    }
    std::vector<Ref<MeshRenderer>> meshes;
};

// No frame is stepped, so the group has not started and knows no renderers. SetClip then only
// stores the rectangle, and UpdateRenderers later both collects the renderers and applies what was
// stored.
TEST_F(GroupClipTest, SetClipBeforeTheRenderersAreKnownOnlyRemembersIt) {
    Ref<GroupClip> group = MakeGroup(nullptr);
    group->SetClip(1, 2, 3, 4);
    EXPECT_FALSE(meshes[0]->sharedMaterial()->HasProperty("_MinX"));
    EXPECT_TRUE(group->renderers().empty());
    group->UpdateRenderers();
    ASSERT_EQ(group->renderers().size(), 2u) << "inactive renderers count";
    for (const Ref<MeshRenderer>& mesh : meshes) EXPECT_EQ(ClipOf(*mesh->sharedMaterial()), (Clip{1, 2, 3, 4}));
}

TEST_F(GroupClipTest, StartingAppliesTheContainersRectangleToEveryRenderer) {
    ScrollView view = MakeScrollView();
    view.viewport->AddComponent<UI::RectMask2D>();
    Ref<GroupClip> group = MakeGroup(view.content);
    // The group takes up its renderers when it starts, so a frame has to pass before their
    // materials carry the container's rectangle.
    frames.Step();
    for (const Ref<MeshRenderer>& mesh : meshes)
        EXPECT_EQ(ClipOf(*mesh->sharedMaterial()), (Clip{-100, -150, 100, 150}));
    group->ResetAll();
    for (const Ref<MeshRenderer>& mesh : meshes)
        EXPECT_EQ(ClipOf(*mesh->sharedMaterial()), (Clip{-10000, -10000, 10000, 10000}));
}

// The skeleton's event is invoked by hand in place of a real rebuild. Each time, the group has to
// look at the renderer's current material, apply the remembered rectangle to it and release the
// material it clipped before.
TEST_F(GroupClipTest, TheSkeletonsRebuildMovesTheRectangleToItsNewMaterials) {
    Ref<SceneObject> body = Make("Skeleton");
    Ref<Skeletal::SkeletonAnimation> skeleton = body->AddComponent<Skeletal::SkeletonAnimation>();
    Ref<MeshRenderer> mesh = body->AddComponent<MeshRenderer>();
    Ref<Material> first = Object::Create<Material>(std::string("Custom/Skin"));
    mesh->set_sharedMaterial(first);
    Ref<GroupClip> group = body->AddComponent<GroupClip>();
    group->SetClip(1, 2, 3, 4);
    skeleton->OnMeshAndMaterialsUpdated.Invoke(*skeleton);
    // Read back from the renderer instead of reusing `first`, because the group has put another
    // material in its place: `first` still has no "_MinX" at the end of the test.
    const Ref<Material> seen = mesh->sharedMaterial();
    EXPECT_EQ(ClipOf(*seen), (Clip{1, 2, 3, 4}));

    // The skeleton swaps its material: the old one is reset, the new one clipped.
    Ref<Material> second = Object::Create<Material>(std::string("Custom/Skin2"));
    mesh->set_sharedMaterial(second);
    skeleton->OnMeshAndMaterialsUpdated.Invoke(*skeleton);
    EXPECT_EQ(ClipOf(*seen), (Clip{-10000, -10000, 10000, 10000}));
    EXPECT_EQ(ClipOf(*mesh->sharedMaterial()), (Clip{1, 2, 3, 4}));

    // Destroyed, it no longer listens to the skeleton.
    Object::DestroyImmediate(group);
    // Putting the untouched `first` back gives a clean probe: had the group still been listening,
    // the event would have left a clipped material on the renderer.
    mesh->set_sharedMaterial(first);
    skeleton->OnMeshAndMaterialsUpdated.Invoke(*skeleton);
    EXPECT_FALSE(mesh->sharedMaterial()->HasProperty("_MinX"));
}

} // namespace
