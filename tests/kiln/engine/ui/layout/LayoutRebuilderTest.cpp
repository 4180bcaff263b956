#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/layout/ContentSizeFitter.h"
#include "kiln/engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"

using namespace KilnEngine;
using namespace KilnTests;
using namespace KilnEngine::UI;

namespace {

// A text's layout mark reaches the controllers on and above its object,
// though its object remembers having none: what it remembers must follow
// every controller added or removed, on the object and on its parents.
class LayoutRebuilderTest : public UITest {
protected:
    LayoutRebuilderTest() : canvas(MakeCanvas()), box(Font::CreateBoxFont()) {}

    // A 20 px box-face text: 10 px per Latin character.
    Ref<Text> Label(const Ref<SceneObject>& parent, const std::string& words) {
        Ref<Text> text = MakeRect("Label", parent, {5, 5})->AddComponent<Text>();
        text->set_font(box);
        text->set_fontSize(20);
        text->set_text(words);
        return text;
    }
    static float Width(const Ref<Text>& text) { return text->rectTransform()->rect().width; }

    Ref<Canvas> canvas;
    Ref<Font> box;
};

TEST_F(LayoutRebuilderTest, AControllerAddedOrRemovedOnTheObjectIsSeenByTheNextMark) {
    Ref<Text> text = Label(canvas->gameObject(), "abc");
    frames.Step();
    text->set_text("abcd"); // marked while the object has no controller
    frames.Step();
    EXPECT_EQ(Width(text), 5.0f);

    Ref<ContentSizeFitter> fitter = text->gameObject()->AddComponent<ContentSizeFitter>();
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    frames.Step();
    EXPECT_EQ(Width(text), 40.0f);
    text->set_text("abcdef");
    frames.Step();
    EXPECT_EQ(Width(text), 60.0f) << "the fitter added since is found";

    Object::DestroyImmediate(fitter);
    text->set_text("ab");
    frames.Step();
    EXPECT_EQ(Width(text), 60.0f) << "nothing lays it out once the fitter is gone";
    text->gameObject()->AddComponent<ContentSizeFitter>()->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    frames.Step();
    text->set_text("abc");
    frames.Step();
    EXPECT_EQ(Width(text), 30.0f) << "a new one is found again";
}

TEST_F(LayoutRebuilderTest, AGroupAddedAboveOrReachedByAMoveLaysTheTextOut) {
    Ref<SceneObject> row = MakeRect("Row", canvas->gameObject(), {300, 40});
    Ref<Text> text = Label(row, "abc");
    frames.Step();
    text->set_text("abcd"); // the row is remembered without a group
    frames.Step();
    EXPECT_EQ(Width(text), 5.0f);

    Ref<HorizontalLayoutGroup> group = row->AddComponent<HorizontalLayoutGroup>();
    group->set_childControlWidth(true);
    group->set_childForceExpandWidth(false);
    frames.Step();
    EXPECT_EQ(Width(text), 40.0f);
    text->set_text("abcdef");
    frames.Step();
    EXPECT_EQ(Width(text), 60.0f) << "the group added since is found";

    // Moved out to a plain object on another canvas, then under a row there.
    Ref<Canvas> other = MakeCanvas("Other");
    Ref<SceneObject> plain = MakeRect("Plain", other->gameObject(), {300, 40});
    text->transform()->SetParent(plain->transform(), false);
    frames.Step();
    const float kept = Width(text);
    text->set_text("a");
    frames.Step();
    EXPECT_EQ(Width(text), kept) << "no group above it any more";
    Ref<SceneObject> otherRow = MakeRect("OtherRow", other->gameObject(), {300, 40});
    Ref<HorizontalLayoutGroup> otherGroup = otherRow->AddComponent<HorizontalLayoutGroup>();
    otherGroup->set_childControlWidth(true);
    otherGroup->set_childForceExpandWidth(false);
    text->transform()->SetParent(otherRow->transform(), false);
    frames.Step();
    text->set_text("abcde");
    frames.Step();
    EXPECT_EQ(Width(text), 50.0f);
}

} // namespace
