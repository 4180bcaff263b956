#pragma once
// Shared helpers of the event system tests: a UI test with an event system
// (standalone input module) and an overlay canvas that raycasts, images as
// pointer targets, and a component that logs every pointer event it gets.

#include "kiln/engine/ui/UITestSupport.h"

#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/ExecuteEvents.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/eventsystems/StandaloneInputModule.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/Image.h"

#include "support/ScriptedPointer.h"

#include <functional>
#include <string>

namespace KilnTests {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

// Logs "<label>.<event>" for every pointer event; `on` lets a test act in
// one of them (by event name).
class PointerLog : public MonoBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IDropHandler,
                   public IScrollHandler {
public:
    using Action = std::function<void(PointerLog&, const std::string&, PointerEventData&)>;
    PointerLog(HookLog* log, std::string label) : m_Log(log), m_Label(std::move(label)) {}

    Action on;
    int lastClickCount = 0;

    void OnPointerEnter(PointerEventData& d) override { Hit("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Hit("exit", d); }
    void OnPointerDown(PointerEventData& d) override { Hit("down", d); }
    void OnPointerUp(PointerEventData& d) override { Hit("up", d); }
    void OnPointerClick(PointerEventData& d) override {
        lastClickCount = d.clickCount;
        Hit("click", d);
    }
    void OnInitializePotentialDrag(PointerEventData& d) override { Hit("init", d); }
    void OnBeginDrag(PointerEventData& d) override { Hit("begin", d); }
    void OnDrag(PointerEventData& d) override { Hit("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Hit("end", d); }
    void OnDrop(PointerEventData& d) override { Hit("drop", d); }
    void OnScroll(PointerEventData& d) override { Hit("scroll", d); }

private:
    void Hit(const std::string& event, PointerEventData& data) {
        m_Log->Add(m_Label + "." + event);
        if (on) on(*this, event, data);
    }
    HookLog* m_Log;
    std::string m_Label;
};

class EventTest : public UITest {
protected:
    EventTest() : pointer(frames) {
        Ref<SceneObject> system = Make("EventSystem");
        eventSystem = system->AddComponent<EventSystem>();
        system->AddComponent<StandaloneInputModule>();
        canvas = MakeCanvas();
        canvas->gameObject()->AddComponent<UI::GraphicRaycaster>();
    }

    // An image of `size` whose centre is at `screen` (overlay canvas: the
    // canvas's centre is the screen's).
    Ref<SceneObject> Target(const std::string& name, Vector2 screen, Vector2 size = {100, 100},
                            const Ref<SceneObject>& parent = nullptr) {
        const Ref<SceneObject> under = parent ? parent : canvas->gameObject();
        Ref<SceneObject> object = MakeRect(name, under, size);
        const Vector3 parentWorld = under->transform()->position();
        object->GetComponent<RectTransform>()->set_position(Vector3(screen.x, screen.y, parentWorld.z));
        object->AddComponent<UI::Image>();
        return object;
    }
    Ref<PointerLog> Log(const Ref<SceneObject>& object, const std::string& label) {
        return object->AddComponent<PointerLog>(&log, label);
    }
    std::string Take() {
        std::string text = log.Joined();
        log.Clear();
        return text;
    }

    Ref<EventSystem> eventSystem;
    Ref<Canvas> canvas;
    ScriptedPointer pointer;
};

} // namespace KilnTests
