/*
 * Checks event triggers, typed text and the clipboard. The trigger test sends pointer events
 * through nested targets and reads the order from the shared log. The input and clipboard tests
 * use static state without a fixture, so they reset it when done.
 */
#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/Clipboard.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/eventsystems/EventTrigger.h"

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;
using namespace KilnTests;

namespace {

constexpr Vector2 kCentre{375.0f, 667.0f};

using EventTriggerTest = EventTest;

TEST_F(EventTriggerTest, EntriesHearTheirEventsInOrderAndStopTheBubbling) {
    Ref<SceneObject> parent = Target("parent", kCentre, {300, 300});
    Log(parent, "parent");
    Ref<SceneObject> child = Target("child", kCentre, {100, 100}, parent);
    Ref<EventTrigger> trigger = child->AddComponent<EventTrigger>();
    const auto entry = [&](EventTriggerType type, const std::string& label) {
        EventTrigger::Entry e;
        e.eventID = type;
        e.callback.AddListener([this, label](BaseEventData* data) {
            // The callback is typed for the base event data; the suffix shows that pointer events
            // arrive as the pointer type.
            log.Add(label + (dynamic_cast<PointerEventData*>(data) ? "(pointer)" : ""));
        });
        // The list takes a copy, so the listener has to be added to the entry before this line.
        trigger->triggers().push_back(e);
    };
    entry(EventTriggerType::PointerClick, "click1");
    entry(EventTriggerType::PointerDown, "down");
    entry(EventTriggerType::PointerClick, "click2");
    pointer.MoveTo(kCentre);
    EXPECT_EQ(Take(), "parent.enter") << "the trigger has no enter entry, yet the parent's enter is its own";
    // Both click entries run, in the order they were added, though the down entry was added
    // between them.
    pointer.Click(kCentre);
    EXPECT_EQ(Take(), "down(pointer) click1(pointer) click2(pointer)")
        << "the trigger takes the press, so the parent gets none";

    // The entries carry over with their event types, but the listeners added in code don't.
    Ref<EventTrigger> copy = Object::Instantiate(trigger);
    ASSERT_EQ(copy->triggers().size(), 3u);
    EXPECT_EQ(copy->triggers()[0].callback.listenerCount(), 0u) << "a copy keeps entries, not run-time listeners";
}

TEST(InputTypedText, TypedTextAndScrollArePublishedPerFrame) {
    Input::ResetForTests();
    Input::AppendInputString("ab");
    // The byte 0xFF can't occur in UTF-8, so it must be replaced before anyone reads the text.
    Input::AppendInputString("\xFF");
    EXPECT_EQ(Input::inputString(), "") << "not before the frame starts";
    Input::AddMouseScroll({0, 2});
    // Text and scroll wait until a frame begins, last for that frame, and are empty again after
    // the next BeginFrame.
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "ab\xEF\xBF\xBD") << "ill-formed bytes arrive as U+FFFD";
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero());
    Input::ResetForTests();
}

// Stands in for the system clipboard; stored is open so a test can change it behind Clipboard's
// back.
class RecordingClipboard : public ClipboardHost {
public:
    std::string stored;
    int writes = 0;
    std::string GetText() override { return stored; }
    void SetText(const std::string& text) override {
        stored = text;
        ++writes;
    }
};

TEST(ClipboardHostTest, TheHostStoresTheTextBothWaysCapped) {
    auto host = std::make_shared<RecordingClipboard>();
    Clipboard::SetHost(host);
    Clipboard::set_text("copied");
    EXPECT_EQ(host->stored, "copied");
    // Written straight to the host, past set_text, so the cap has to be applied when reading.
    host->stored = std::string(Clipboard::kMaxBytes + 10, 'x');
    EXPECT_EQ(Clipboard::text().size(), Clipboard::kMaxBytes) << "a huge system clipboard reads capped";
    // Text given to the host isn't found in the in-memory store afterwards.
    Clipboard::SetHost(nullptr);
    EXPECT_EQ(Clipboard::text(), "") << "back to the in-memory store";
    Clipboard::ResetForTests();
}

} // namespace
