/*
 * Checks a button's click event from two sides: the listener list itself, and the conditions under
 * which a pointer click reaches it. Listeners append letters to a string in the fixture, so one
 * comparison shows which ran and in what order. The list tests call Invoke on the event directly,
 * while the click test goes through OnPointerClick, where the button, its object and the canvas
 * groups above it decide. The last test clones a button to see what the copy takes along.
 */
#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/CanvasGroup.h"

#include <functional>
#include <stdexcept>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

class ButtonTest : public EngineTest {
protected:
    void SetUp() override { button = Make("Button")->AddComponent<UI::Button>(); }

    Ref<UI::Button> button;
    std::string calls;
};

TEST_F(ButtonTest, ListenersAreAddedRemovedAndInvokedInOrder) {
    // Kept in a named variable because removal goes by the identity of the action, not by what it
    // does.
    const System::Action<> a = [this] { calls += "a"; };
    const System::Action<> b = [this] { calls += "b"; };
    UI::Button::ButtonClickedEvent& onClick = button->onClick();
    onClick.AddListener(a);
    onClick.AddListener(b);
    // Registered twice on purpose: it runs twice in one Invoke, and a single RemoveListener takes
    // out both entries.
    onClick.AddListener(a);
    onClick.AddListener(nullptr);
    EXPECT_EQ(onClick.listenerCount(), 3u) << "a null listener is ignored, a repeated one kept";
    onClick.Invoke();
    EXPECT_EQ(calls, "aba");

    onClick.RemoveListener(a);
    onClick.RemoveListener(System::Action<>([this] { calls += "b"; })); // an equal body is not the same listener
    calls.clear();
    onClick.Invoke();
    EXPECT_EQ(calls, "b") << "every entry of the removed listener goes, nothing else";

    onClick.RemoveAllListeners();
    calls.clear();
    onClick.Invoke();
    EXPECT_EQ(calls, "");
    EXPECT_EQ(onClick.listenerCount(), 0u);
}

TEST_F(ButtonTest, ChangesDuringAnInvokeCountFromTheNextOneAndAThrowingListenerIsLogged) {
    UI::Button::ButtonClickedEvent& onClick = button->onClick();
    const System::Action<> late = [this] { calls += "L"; };
    // Declared empty and filled in below, because the first listener captures it by reference and
    // has to remove the very action that gets added.
    System::Action<> second;
    onClick.AddListener([&] {
        calls += "1";
        onClick.AddListener(late);
        onClick.RemoveListener(second);
    });
    onClick.AddListener([] { throw std::runtime_error("broken handler"); });
    second = [this] { calls += "2"; };
    onClick.AddListener(second);

    // Invoke calls the listeners that were present when it began, and the exception from the
    // middle one doesn't keep the third from running.
    onClick.Invoke();
    EXPECT_EQ(calls, "12") << "the removed listener still runs this time, the added one not yet";
    EXPECT_EQ(capture.Count(LogType::Exception, "broken handler"), 1u);
    calls.clear();
    // The first listener adds late once more here, but that entry waits again, so there is one L
    // and not two.
    onClick.Invoke();
    EXPECT_EQ(calls, "1L");
}

TEST_F(ButtonTest, AClickRaisesOnClickOnlyWhenActiveAndInteractable) {
    struct Case {
        const char* what;
        // Gets the button, its grandparent and its parent, in that order, to change before the
        // click.
        std::function<void(UI::Button&, SceneObject& panel, SceneObject& inner)> setUp;
        bool raised;
    };
    const Case cases[] = {
        {"plain", [](UI::Button&, SceneObject&, SceneObject&) {}, true},
        {"not interactable", [](UI::Button& b, SceneObject&, SceneObject&) { b.set_interactable(false); }, false},
        {"disabled", [](UI::Button& b, SceneObject&, SceneObject&) { b.set_enabled(false); }, false},
        {"inactive object", [](UI::Button&, SceneObject&, SceneObject& inner) { inner.SetActive(false); }, false},
        {"group above says no",
         [](UI::Button&, SceneObject& panel, SceneObject&) { panel.AddComponent<CanvasGroup>()->set_interactable(false); },
         false},
        {"a disabled group doesn't count",
         [](UI::Button&, SceneObject& panel, SceneObject&) {
             Ref<CanvasGroup> group = panel.AddComponent<CanvasGroup>();
             group->set_interactable(false);
             group->set_enabled(false);
         },
         true},
        {"a group ignoring its parents",
         [](UI::Button&, SceneObject& panel, SceneObject& inner) {
             panel.AddComponent<CanvasGroup>()->set_interactable(false);
             // The inner group is interactable by default and ends the search upwards, so the
             // refusal on the panel isn't reached.
             inner.AddComponent<CanvasGroup>()->set_ignoreParentGroups(true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<SceneObject> panel = Make("Panel");
        Ref<SceneObject> inner = Make("Inner", panel);
        Ref<UI::Button> target = Make("Button", inner)->AddComponent<UI::Button>();
        int clicks = 0;
        target->onClick().AddListener([&clicks] { ++clicks; });
        c.setUp(*target, *panel, *inner);
        target->OnPointerClick();
        EXPECT_EQ(clicks, c.raised ? 1 : 0);
        // The listener refers to clicks, which lives for one pass of the loop, so the tree holding
        // it is torn down in the same pass.
        Object::DestroyImmediate(panel);
    }
}

TEST_F(ButtonTest, AnInstantiatedCopyStartsWithoutTheListeners) {
    button->set_interactable(false);
    button->onClick().AddListener([this] { calls += "x"; });
    // The copy carries over the interactable value but not the listener added at run time; the
    // original keeps its own.
    Ref<SceneObject> copy = Object::Instantiate(button->gameObject());
    Ref<UI::Button> copied = copy->GetComponent<UI::Button>();
    ASSERT_TRUE(copied);
    EXPECT_FALSE(copied->interactable());
    EXPECT_EQ(copied->onClick().listenerCount(), 0u);
    EXPECT_EQ(button->onClick().listenerCount(), 1u);
}

} // namespace
