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
    Element(HookLog* log, std::string label) : m_Log(log), m_Label(std::move(label)) {}
    void Rebuild(CanvasUpdate phase) override {
        m_Log->Add(m_Label + "." + std::to_string(static_cast<int>(phase)));
        if (onRebuild) onRebuild(phase);
    }
    void LayoutComplete() override { m_Log->Add(m_Label + ".layoutDone"); }
    void GraphicUpdateComplete() override { m_Log->Add(m_Label + ".graphicDone"); }
    bool IsDestroyed() const override { return IsBeingDestroyed(); }
    Ref<Transform> transform() const override { return MonoBehaviour::transform(); }
    ~Element() override { CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this); }

    std::function<void(CanvasUpdate)> onRebuild;

private:
    HookLog* m_Log;
    std::string m_Label;
};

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
    ASSERT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(deep.Get()));
    ASSERT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(top.Get()));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(top.Get())) << "queued once";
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
        if (phase == CanvasUpdate::Layout) {
            EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingLayout());
            EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(other.Get()));
            // A graphic rebuild asked during layout runs in this update.
            EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(other.Get()));
        }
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
        if (log.Count("late") == 0) {
            log.Add("late");
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(kept.Get());
            CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(gone.Get());
            Object::DestroyImmediate(gone->gameObject());
        }
    });
    frames.Step();
    EXPECT_EQ(log.Joined(), "late kept.3 kept.4 kept.graphicDone endOfFrame");
}

} // namespace
