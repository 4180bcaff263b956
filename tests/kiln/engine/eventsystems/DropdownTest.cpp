/*
 * Checks a dropdown through real pointer clicks: opening the list, choosing a row, clicking beside
 * it, and values or templates that don't fit. The fixture builds a caption and a hidden template
 * with one item, adds three options and logs value changes. Clicks are aimed by position, so the
 * rectangles' sizes and the click offsets must be changed together.
 */
#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/ui/Dropdown.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/Toggle.h"

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using namespace KilnTests;

namespace {

constexpr Vector2 kCentre{375.0f, 667.0f};

class DropdownTest : public EventTest {
protected:
    DropdownTest() {
        Ref<SceneObject> object = Target("dropdown", kCentre, {200, 40});
        caption = MakeRect("caption", object, {200, 40})->AddComponent<UI::Text>();
        // The list opens below the caption; items are 30 high from its top.
        Ref<SceneObject> list = Target("Template", kCentre - Vector2(0, 95), {200, 150}, object);
        // Half the caption (20) plus half an item (15) puts the first row 35 below the centre. The
        // list's 95 is the same sum with its own half height of 75.
        Ref<SceneObject> item = Target("Item", kCentre - Vector2(0, 35), {200, 30}, list);
        item->AddComponent<UI::Toggle>();
        MakeRect("Item Label", item, {200, 30})->AddComponent<UI::Text>();
        list->SetActive(false);
        dropdown = object->AddComponent<UI::Dropdown>();
        dropdown->set_template(list->GetComponent<RectTransform>());
        dropdown->set_captionText(caption);
        dropdown->AddOptions(std::vector<std::string>{"low", "mid", "high"});
        // Added after the options, so filling them in can't reach the log.
        dropdown->onValueChanged().AddListener([this](int v) { log.Add("value:" + std::to_string(v)); });
    }
    Ref<UI::Text> caption;
    Ref<UI::Dropdown> dropdown;
};

TEST_F(DropdownTest, AClickOpensTheListAndChoosingAnItemSetsTheValue) {
    EXPECT_EQ(caption->text(), "low");
    pointer.Click(kCentre);
    ASSERT_TRUE(dropdown->IsExpanded());
    const Ref<SceneObject> list = dropdown->list();
    EXPECT_EQ(list->name(), "Dropdown List");
    EXPECT_TRUE(list->transform()->Find("Item 2: high") != nullptr);
    // Three toggles for three options; the one for the current value, 0, is on.
    const auto toggles = list->GetComponentsInChildren<UI::Toggle>();
    ASSERT_EQ(toggles.size(), 3u) << "the item template itself stays hidden";
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());
    Take();
    // Rows are 30 high, so the third one is 60 below the first.
    pointer.Click(kCentre - Vector2(0, 35 + 60)); // the third item
    EXPECT_EQ(Take(), "value:2");
    EXPECT_EQ(caption->text(), "high");
    EXPECT_FALSE(dropdown->IsExpanded());
    // The dropdown counts as closed at once, but the list object is checked a frame later, when
    // its Ref reads as null.
    frames.Step();
    EXPECT_FALSE(list) << "the list is gone";
}

TEST_F(DropdownTest, AClickBesideTheListHidesItWithoutChoosing) {
    pointer.Click(kCentre);
    ASSERT_TRUE(dropdown->IsExpanded());
    Take();
    // Well clear of the list, which spans 275 to 475 across.
    pointer.Click({50, 50});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(dropdown->value(), 0);
}

TEST_F(DropdownTest, TheValueStaysWithinTheOptionsAndABadTemplateOpensNothing) {
    // Three options make 2 the last index, and the listener hears that clamped value, not the 7.
    dropdown->set_value(7);
    EXPECT_EQ(dropdown->value(), 2);
    dropdown->SetValueWithoutNotify(0);
    EXPECT_EQ(Take(), "value:2");
    dropdown->ClearOptions();
    EXPECT_EQ(caption->text(), "");
    // A bare rectangle has no item with a toggle, so Show must refuse it with a logged message.
    dropdown->set_template(MakeRect("empty", canvas->gameObject())->GetComponent<RectTransform>());
    dropdown->Show();
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(capture.Contains("The dropdown template is not valid"));
}

} // namespace
