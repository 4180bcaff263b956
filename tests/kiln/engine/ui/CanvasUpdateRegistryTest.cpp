/*
 * Checks the queues that rebuild canvas elements: which requests they accept, in what order
 * elements are called and when a place in a queue ends. Test elements write each call to a shared
 * log as label and phase number, so the whole order can be compared as one string; phases 0 to 2
 * belong to layout, 3 and 4 to graphics. An update runs either at once through
 * Canvas::ForceUpdateCanvases or as part of a stepped frame. The queues are static state, so
 * elements have to leave them before they are destroyed.
 */
#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/ICanvasElement.h"

#include <functional>

using namespace KilnEngine;
using namespace KilnTests;
using UI::CanvasUpdate;
using UI::CanvasUpdateRegistry;

namespace {

// A canvas element on a scene object that logs its phases.
class Element : public MonoBehaviour, public UI::ICanvasElement {
public:
    Element(HookLog* log, std::string label, bool preRenderOnly = false)
        : ICanvasElement(preRenderOnly), m_Log(log), m_Label(std::move(label)) {}
    void Rebuild(CanvasUpdate phase) override {
        m_Log->Add(m_Label + "." + std::to_string(static_cast<int>(phase)));
        // Called after the log entry, so an element's own line comes ahead of anything its hook
        // causes.
        if (onRebuild) onRebuild(phase);
    }
    void LayoutComplete() override { m_Log->Add(m_Label + ".layoutDone"); }
    void GraphicUpdateComplete() override { m_Log->Add(m_Label + ".graphicDone"); }
    // Already true while destruction is under way, before the object is gone.
    bool IsDestroyed() const override { return IsBeingDestroyed(); }
    // The qualified name is needed: a plain call would come back to this override without end.
    Ref<Transform> transform() const override { return MonoBehaviour::transform(); }
    // The registry is handed raw pointers, so a place left behind would point to a destroyed
    // object.
    ~Element() override { CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this); }

    std::function<void(CanvasUpdate)> onRebuild;

private:
    // Borrowed and not deleted here, so the log must outlive the component.
    HookLog* m_Log;
    std::string m_Label;
};

// Marks where the end of the frame falls in the log: Start launches a coroutine that resumes there
// once and writes a single entry.
class EndOfFrameMark : public MonoBehaviour {
public:
    explicit EndOfFrameMark(HookLog* log) : m_Log(log) {}
    void Start() override { StartCoroutine(Mark()); }
    Routine Mark() {
        co_await WaitForEndOfFrame{};
        m_Log->Add("endOfFrame");
    }

private:
    HookLog* m_Log;
};

using CanvasUpdateRegistryTest = UITest;

TEST_F(CanvasUpdateRegistryTest, LayoutRunsParentsFirstThenClippingThenGraphicsEachOnce) {
    Ref<SceneObject> parent = Make("Parent");
    Ref<SceneObject> child = Make("Child", parent);
    Ref<Element> deep = child->AddComponent<Element>(&log, "child");
    Ref<Element> top = parent->AddComponent<Element>(&log, "parent");
    // The child is queued first on purpose. The parent still runs first, so the order comes from
    // the hierarchy and not from registration, and each phase goes through both elements before
    // the next begins.
    ASSERT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(deep.Get()));
    ASSERT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(top.Get()));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(top.Get())) << "queued once";
    // Asked for twice but run once: the log holds a single child.3.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(deep.Get());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(deep.Get());

    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(log.Joined(),
              "parent.0 child.0 parent.1 child.1 parent.2 child.2 parent.layoutDone child.layoutDone "
              "child.3 child.4 child.graphicDone");
    log.Clear();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(log.Joined(), "") << "the queues empty when their phase ends";
}

TEST_F(CanvasUpdateRegistryTest, AskingDuringItsOwnPhaseIsRefusedWithAnError) {
    Ref<Element> element = Make("A")->AddComponent<Element>(&log, "a");
    Ref<Element> other = Make("B")->AddComponent<Element>(&log, "b");
    element->onRebuild = [&](CanvasUpdate phase) {
        // Acts in just one of the three layout phases, which is why a single error is expected.
        if (phase == CanvasUpdate::Layout) {
            EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingLayout());
            EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(other.Get()));
            // A graphic rebuild asked during layout runs in this update.
            EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(other.Get()));
        }
        // By now b has been queued by the request made during layout, so this one is a repeat and
        // is turned down without a message.
        if (phase == CanvasUpdate::PreRender) {
            EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(other.Get()));
        }
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(element.Get());
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(element.Get());
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(capture.Count(LogType::Error, "during the layout phase"), 1u);
    EXPECT_EQ(capture.Count(LogType::Error, "during the drawing phase"), 0u) << "already queued: no complaint";
    EXPECT_EQ(log.Count("b.3"), 1u);
}

TEST_F(CanvasUpdateRegistryTest, TheStepRunsAfterLateHooksAndBeforeEndOfFrameAndSkipsTheDestroyed) {
    Ref<SceneObject> holder = Make("Holder");
    holder->AddComponent<EndOfFrameMark>(&log);
    Ref<Element> kept = Make("Kept")->AddComponent<Element>(&log, "kept");
    Ref<Element> gone = Make("Gone")->AddComponent<Element>(&log, "gone");
    MakeCanvas(); // installs the step
    PlayerLoop::AddLateHook([&] {
        // Keeps the hook's work to its first run.
        if (log.Count("late") == 0) {
            log.Add("late");
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(kept.Get());
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(gone.Get());
            // Destroyed after it was queued, so its place must not lead to a call: the log has no
            // entry for it.
            Object::DestroyImmediate(gone->gameObject());
        }
    });
    // One frame covers the whole path: the hook queues the elements, the canvas step rebuilds the
    // one that is left, then the coroutine resumes.
    frames.Step();
    EXPECT_EQ(log.Joined(), "late kept.3 kept.4 kept.graphicDone endOfFrame");
}

// An element that works at PreRender only gets that call alone, in its place
// among the others, and no layout call at all; one destroyed by another's
// rebuild is skipped; the end of a step (or a reset) frees every place.
TEST_F(CanvasUpdateRegistryTest, PreRenderOnlyElementsGetThatCallAloneAndPlacesEndWithTheStep) {
    Ref<Element> a = Make("A")->AddComponent<Element>(&log, "a");
    Ref<Element> quiet = Make("Q")->AddComponent<Element>(&log, "q", true);
    Ref<Element> gone = Make("Gone")->AddComponent<Element>(&log, "gone", true);
    Ref<Element> b = Make("B")->AddComponent<Element>(&log, "b");
    a->onRebuild = [&](CanvasUpdate phase) {
        // gone stands behind a in the queue, so it is destroyed before its own turn in the same
        // phase; b, behind it, must still be called.
        if (phase == CanvasUpdate::PreRender) Object::DestroyImmediate(gone->gameObject());
    };
    for (UI::ICanvasElement* element : {static_cast<UI::ICanvasElement*>(a.Get()), static_cast<UI::ICanvasElement*>(quiet.Get()),
                                        static_cast<UI::ICanvasElement*>(gone.Get()), static_cast<UI::ICanvasElement*>(b.Get())})
        EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(element));
    // The request is accepted although no layout call follows: the log has no q.0 to q.2 and no
    // q.layoutDone.
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(quiet.Get()));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(quiet.Get())) << "already queued";
    Canvas::ForceUpdateCanvases();
    // q shows up once, between a and b, with neither a q.4 nor a q.graphicDone.
    EXPECT_EQ(log.Joined(), "a.3 q.3 b.3 a.4 b.4 a.graphicDone b.graphicDone");

    // gone is left out because its object no longer exists.
    for (const Ref<Element>& element : {a, quiet, b}) {
        EXPECT_FALSE(CanvasUpdateRegistry::IsQueuedForGraphic(element.Get()));
        EXPECT_FALSE(CanvasUpdateRegistry::IsQueuedForLayout(element.Get()));
    }
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(quiet.Get())) << "its place ended";
    EXPECT_TRUE(CanvasUpdateRegistry::IsQueuedForGraphic(quiet.Get()));
    // A reset and an unregister each free the place too; the element is queued again between them
    // so that each has one to free.
    CanvasUpdateRegistry::ResetForTests();
    EXPECT_FALSE(CanvasUpdateRegistry::IsQueuedForGraphic(quiet.Get()));
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(quiet.Get()));
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(quiet.Get());
    EXPECT_FALSE(CanvasUpdateRegistry::IsQueuedForGraphic(quiet.Get()));
}

} // namespace
