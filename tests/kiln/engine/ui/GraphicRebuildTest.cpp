/*
 * Drives graphics through whole frames and checks how often they rebuild their meshes and what
 * then reaches their CanvasRenderer. Components that count builds, move vertices or run a callback
 * hook into the rebuild, and each test dirties a graphic, steps the frame and reads the renderer's
 * mesh. Changes made between two steps are gathered into the next one, so an expected build count
 * is a running total that depends on the steps before it. Several tests hold the mesh by reference
 * across steps and so rely on the renderer refilling the same object.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/render/Mesh.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Shadow.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/VertexHelper.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace KilnEngine;
using namespace KilnTests;
using UI::VertexHelper;

namespace {

// An image that counts its mesh builds.
class CountingImage : public UI::Image {
public:
    // Counts up from construction and is never reset, so tests compare it with the total so far.
    int builds = 0;

protected:
    void OnPopulateMesh(VertexHelper& vh) override {
        ++builds;
        // The base still has to fill the mesh, because tests also check the vertices and colours
        // that come out.
        Image::OnPopulateMesh(vh);
    }
};

// The same counter for text, used to see which labels an atlas rebuild touches.
class CountingText : public UI::Text {
public:
    int builds = 0;

protected:
    void OnPopulateMesh(VertexHelper& vh) override {
        ++builds;
        Text::OnPopulateMesh(vh);
    }
};

// Moves every vertex: x * scale + shift.
class Mover : public EventSystems::UIBehaviour, public UI::IMeshModifier {
public:
    Mover(float scale, float shift) : m_Scale(scale), m_Shift(shift) {}
    void ModifyMesh(VertexHelper& vh) override {
        UIVertex v;
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            // Vertices are handled as copies: one is read out, changed and written back. Without
            // the SetUIVertex below, the change would be lost.
            vh.PopulateUIVertex(v, i);
            v.position.x = v.position.x * m_Scale + m_Shift;
            // A fixed value that is easy to recognise, so a test can tell whether uv1 reached the
            // renderer or was left out for want of the channel.
            v.uv1 = Vector4(1, 2, 3, 4);
            vh.SetUIVertex(v, i);
        }
    }

private:
    float m_Scale, m_Shift;
};

// Runs a callback from inside its graphic's rebuild.
class DuringRebuild : public EventSystems::UIBehaviour, public UI::IMeshModifier {
public:
    explicit DuringRebuild(std::function<void()> call) : m_Call(std::move(call)) {}
    void ModifyMesh(VertexHelper&) override {
        // The exchange empties m_Call before the callback runs, so it fires in the first rebuild
        // only, even if the callback leads to another one. The function taken out is a temporary
        // that lives until its call returns.
        if (m_Call) std::exchange(m_Call, nullptr)();
    }

private:
    std::function<void()> m_Call;
};

class GraphicRebuildTest : public UITest {
protected:
    // Every test gets its own canvas before its body runs, and Under() hangs objects directly
    // below it.
    GraphicRebuildTest() : canvas(MakeCanvas()) {}
    Ref<SceneObject> Under(const std::string& name, Vector2 size = {100, 100}) {
        return MakeRect(name, canvas->gameObject(), size);
    }
    Ref<Canvas> canvas;
};

TEST_F(GraphicRebuildTest, EachDirtyGraphicRebuildsOnceAndACleanFrameRebuildsNothing) {
    Ref<CountingImage> image = Under("Image")->AddComponent<CountingImage>();
    // Adding the component is enough to queue the first build; nothing marks it dirty by hand.
    frames.Step();
    EXPECT_EQ(image->builds, 1);
    // Three reasons to rebuild within one frame must fold into a single build, taking the count
    // from 1 to 2 and not to 4.
    image->set_color(Color::red());
    image->set_color(Color::blue());
    image->SetVerticesDirty();
    frames.Step();
    EXPECT_EQ(image->builds, 2);
    frames.Step(3);
    EXPECT_EQ(image->builds, 2);

    const Ref<CanvasRenderer> renderer = image->canvasRenderer();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->mesh().positions.size(), 4u);
    // Blue was set last, so the one build used the state at the frame and not that of the first
    // change.
    EXPECT_EQ(renderer->mesh().colors[0], Color32(0, 0, 255, 255));
    image->set_enabled(false);
    // No frame is stepped after disabling: the mesh has to be gone at once.
    EXPECT_FALSE(renderer->hasMesh()) << "a disabled graphic draws nothing";
}

TEST_F(GraphicRebuildTest, ModifiersRunInComponentOrderAndUv1NeedsTheChannel) {
    Ref<SceneObject> object = Under("Image", {10, 10});
    Ref<UI::Image> image = object->AddComponent<UI::Image>();
    // The scale comes first and the shift second, as the order shows in the result: shifting first
    // would give (-5 + 1) * 2 = -8 instead of -9.
    object->AddComponent<Mover>(2.0f, 0.0f);
    object->AddComponent<Mover>(1.0f, 1.0f);
    frames.Step();
    const auto& mesh = image->canvasRenderer()->mesh();
    ASSERT_EQ(mesh.positions.size(), 4u);
    EXPECT_EQ(mesh.positions[0].x, -9.0f) << "(-5 * 2) + 1: the second sees the first's result";
    EXPECT_TRUE(mesh.uv1.empty()) << "the canvas passes no uv1";

    // No SetVerticesDirty here: changing the channels must itself cause the rebuild that fills
    // uv1.
    canvas->set_additionalShaderChannels(AdditionalCanvasShaderChannels::TexCoord1);
    frames.Step();
    ASSERT_EQ(mesh.uv1.size(), 4u);
    EXPECT_EQ(mesh.uv1[0], Vector4(1, 2, 3, 4));
    // Only the requested channel is passed on; normals were not asked for.
    EXPECT_TRUE(mesh.normals.empty());
}

// A graphic remembers its renderer, its canvas and that it has no modifier;
// each must follow the change that makes it stale.
TEST_F(GraphicRebuildTest, WhatAGraphicRemembersFollowsItsObjectAndHierarchy) {
    Ref<SceneObject> object = Under("Image", {10, 10});
    Ref<UI::Image> image = object->AddComponent<UI::Image>();
    // This first build happens without a modifier, which gives the image something to remember
    // that the Mover below makes stale.
    frames.Step();
    EXPECT_TRUE(image->canvas() == canvas);

    // A modifier added later takes part.
    object->AddComponent<Mover>(1.0f, 100.0f);
    image->SetVerticesDirty();
    frames.Step();
    // The left edge of a 10 wide image is at -5, and -5 + 100 = 95.
    EXPECT_EQ(image->canvasRenderer()->mesh().positions[0].x, 95.0f);

    // A new renderer in place of the old one gets the mesh.
    Object::DestroyImmediate(image->canvasRenderer());
    // The remembered renderer must read as empty right after it is destroyed, before a new one
    // exists.
    EXPECT_FALSE(image->canvasRenderer());
    Ref<CanvasRenderer> fresh = object->AddComponent<CanvasRenderer>();
    image->SetVerticesDirty();
    frames.Step();
    EXPECT_TRUE(image->canvasRenderer() == fresh);
    EXPECT_EQ(fresh->mesh().positions.size(), 4u);

    // Another canvas, a disabled one, a destroyed one.
    Ref<Canvas> other = MakeCanvas("Other");
    object->transform()->SetParent(other->transform(), false);
    // Here and below canvas() is asked without stepping a frame, so it must follow each change at
    // once.
    EXPECT_TRUE(image->canvas() == other);
    other->set_enabled(false);
    EXPECT_FALSE(image->canvas());
    other->set_enabled(true);
    EXPECT_TRUE(image->canvas() == other);
    Ref<Canvas> nested = MakeRect("Nested", canvas->gameObject())->AddComponent<Canvas>();
    object->transform()->SetParent(nested->transform(), false);
    EXPECT_TRUE(image->canvas() == nested);
    // Only the Canvas component goes. Its object stays in the hierarchy, so the search from the
    // image passes through it to the outer canvas.
    Object::DestroyImmediate(nested);
    EXPECT_TRUE(image->canvas() == canvas) << "the next canvas up";
}

// Graphics queued after one whose rebuild destroys them are skipped, the
// rest still rebuilt; a graphic moved to another canvas in the same frame
// builds for the canvas it is under then.
TEST_F(GraphicRebuildTest, AGraphicDestroyedOrMovedDuringTheRebuildIsHandledInPlace) {
    std::vector<Ref<CountingImage>> images;
    for (int i = 0; i < 4; ++i) images.push_back(Under("Image" + std::to_string(i), {10, 10})->AddComponent<CountingImage>());
    // Uses up each image's first build, so a count of 2 further down means exactly one more.
    frames.Step();
    Ref<Canvas> other = MakeCanvas("Other");
    // Only this canvas passes uv1, which later shows whose channels the moved image was built
    // with.
    other->set_additionalShaderChannels(AdditionalCanvasShaderChannels::TexCoord1);
    Ref<SceneObject> doomed = images[2]->gameObject();
    // The lambda captures the test's locals by reference. That holds because it runs inside the
    // Step() below, while they are all still alive.
    images[0]->gameObject()->AddComponent<DuringRebuild>([&] {
        Object::DestroyImmediate(doomed);
        images[3]->transform()->SetParent(other->transform(), false);
    });
    images[3]->gameObject()->AddComponent<Mover>(1.0f, 0.0f); // sets uv1
    // All four are marked, so the others are still waiting when the first image's rebuild destroys
    // one and moves another.
    for (const Ref<CountingImage>& image : images) image->SetVerticesDirty();
    frames.Step();
    // The Ref variable outlives its object and tests false once that object is destroyed.
    EXPECT_FALSE(doomed);
    EXPECT_EQ(images[0]->builds, 2);
    EXPECT_EQ(images[1]->builds, 2);
    // The move must not cost a second build in the same frame: 1 + 1 = 2.
    EXPECT_EQ(images[3]->builds, 2);
    EXPECT_TRUE(images[3]->canvas() == other);
    EXPECT_EQ(images[3]->canvasRenderer()->mesh().uv1.size(), 4u) << "the channels of the canvas it moved to";
}

TEST_F(GraphicRebuildTest, ShadowAndOutlineCopyTheMeshBeneath) {
    Ref<SceneObject> object = Under("Image", {10, 10});
    Ref<UI::Image> image = object->AddComponent<UI::Image>();
    // A half transparent graphic shows that the shadow multiplies its alpha by the graphic's: 128
    // * 128 / 255 is about 64.
    image->set_color(Color32(255, 255, 255, 128));
    Ref<UI::Shadow> shadow = object->AddComponent<UI::Shadow>();
    frames.Step();
    const auto& mesh = image->canvasRenderer()->mesh();
    // The effect turns the quad of 4 vertices into two triangles of 3, then doubles them: 6 * 2 =
    // 12. The shadow comes first so that it is drawn beneath.
    ASSERT_EQ(mesh.positions.size(), 12u) << "two triangle streams of six";
    EXPECT_EQ(mesh.positions[0].x, -5.0f + 1.0f);
    EXPECT_EQ(mesh.colors[0], Color32(0, 0, 0, 64)) << "half the effect's alpha of 128";
    EXPECT_EQ(mesh.colors[6], Color32(255, 255, 255, 128)) << "the graphic itself last";

    // The shadow has to go first, or the outline would multiply its 12 vertices to 60. From the
    // plain 6 it makes 6 * 5 = 30.
    Object::DestroyImmediate(shadow);
    object->AddComponent<UI::Outline>();
    frames.Step();
    EXPECT_EQ(image->canvasRenderer()->mesh().positions.size(), 30u) << "four copies and the original";
}

TEST_F(GraphicRebuildTest, RaycastsAskFiltersUpToAGroupThatIgnoresItsParents) {
    Ref<SceneObject> outer = Under("Outer");
    Ref<SceneObject> inner = MakeRect("Inner", outer);
    Ref<UI::Image> image = MakeRect("Image", inner)->AddComponent<UI::Image>();
    Ref<CanvasGroup> outerGroup = outer->AddComponent<CanvasGroup>();
    // A new group blocks raycasts by default, so the image is still hit.
    EXPECT_TRUE(image->Raycast(Vector2(0, 0), nullptr));
    outerGroup->set_blocksRaycasts(false);
    EXPECT_FALSE(image->Raycast(Vector2(0, 0), nullptr));
    Ref<CanvasGroup> innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->set_ignoreParentGroups(true);
    EXPECT_TRUE(image->Raycast(Vector2(0, 0), nullptr)) << "groups above one that ignores them don't count";
    // Ignoring the parents doesn't exempt a group from its own setting.
    innerGroup->set_blocksRaycasts(false);
    EXPECT_FALSE(image->Raycast(Vector2(0, 0), nullptr));
}

TEST_F(GraphicRebuildTest, TextMeshFollowsTheGeneratorAtTheCanvasScale) {
    Ref<Font> box = Font::CreateBoxFont();
    Ref<SceneObject> object = Under("Label", {100, 40});
    // A top-left pivot puts the origin where the text starts, so x grows from 0 and y falls from
    // 0.
    object->GetComponent<RectTransform>()->set_pivot(Vector2(0, 1));
    Ref<UI::Text> text = object->AddComponent<UI::Text>();
    text->set_font(box);
    text->set_fontSize(20);
    text->set_text("ab");
    frames.Step();
    const auto& mesh = text->canvasRenderer()->mesh();
    ASSERT_EQ(mesh.positions.size(), 8u);
    EXPECT_EQ(Vector2(mesh.positions[0]), Vector2(0, 0));
    // The last vertex is the lower left corner of the second glyph. At size 20 a box glyph is 10
    // wide, so it lies at x 10, one line down.
    EXPECT_EQ(Vector2(mesh.positions[7]), Vector2(10, -20));
    EXPECT_TRUE(text->mainTexture() == box->atlas());

    canvas->set_scaleFactor(2.0f);
    frames.Step();
    // The size is reported in canvas units: 20, not the 40 pixels generated.
    EXPECT_EQ(text->cachedTextGenerator().fontSizeUsedForBestFit(), 20);
    ASSERT_EQ(mesh.positions.size(), 8u);
    EXPECT_EQ(Vector2(mesh.positions[7]), Vector2(10, -20)) << "laid out at 40 pixels, scaled back by 1/2";
    EXPECT_EQ(text->preferredWidth(), 20.0f);
    EXPECT_EQ(text->preferredHeight(), 20.0f);
}

TEST_F(GraphicRebuildTest, AnAtlasRebuildRegeneratesEveryTextOfTheFontOnce) {
    Ref<Font> box = Font::CreateBoxFont();
    auto label = [&](const std::string& name, const std::string& content) {
        // Wide enough to keep the longest label on one line: 15 glyphs of 50 make 750.
        Ref<SceneObject> object = Under(name, {2000, 200});
        Ref<CountingText> text = object->AddComponent<CountingText>();
        text->set_font(box);
        text->set_fontSize(100);
        text->set_text(content);
        return text;
    };
    Ref<CountingText> a = label("A", "a");
    Ref<CountingText> b = label("B", "b");
    frames.Step();
    ASSERT_EQ(a->builds, 1);
    ASSERT_EQ(b->builds, 1);
    // A baseline, since the first labels may already have rebuilt the atlas.
    const int rebuilds = box->atlasRebuildCount();
    int raised = 0;
    // Kept in a variable because the same delegate is needed to unsubscribe. The event is static
    // and would otherwise still hold a reference to the local counter after the test.
    const auto count = System::Action<Ref<Font>>([&](Ref<Font>) { ++raised; });
    Font::textureRebuilt() += count;

    // Glyphs of 50x100 pixels: about ten fill the first atlas.
    Ref<CountingText> c = label("C", "cdefghijklmnopq");
    frames.Step();
    Font::textureRebuilt() -= count;
    EXPECT_EQ(box->atlasRebuildCount(), rebuilds + 1);
    EXPECT_EQ(raised, 1);
    // Both labels are rebuilt within the frame that grew the atlas, though nothing about them was
    // changed.
    EXPECT_EQ(a->builds, 2);
    EXPECT_EQ(b->builds, 2);
    EXPECT_EQ(c->builds, 1) << "the text that grew the atlas is not rebuilt again";
    frames.Step();
    EXPECT_EQ(a->builds, 2) << "nothing left dirty";
}

} // namespace
