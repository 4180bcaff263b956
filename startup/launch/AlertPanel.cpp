/*
 * Fills the box's texts and buttons, then turns a click into at most one callback per opening,
 * unless the box is told to stay. Open stores the callbacks and flags and wires both buttons
 * through SetUpButton; the listeners lead to OnButtonClick, which closes the box and runs the
 * chosen action. Copying and serialization deal only with the scene references.
 */
#include "startup/launch/AlertPanel.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"

#include <exception>

using KilnEngine::Canvas;
using KilnEngine::ComponentSerialization;
using KilnEngine::Debug;
using KilnEngine::Ref;
using KilnEngine::UI::Button;
using KilnEngine::UI::Text;

// The two flags also start at their defaults, so a copy has nothing to run until its own Open. A
// new scene reference must be added to this list, or copies will lose it.
AlertPanel::AlertPanel(const AlertPanel& other)
    : KilnEngine::MonoBehaviour(other),
      m_Title(other.m_Title),
      m_Content(other.m_Content),
      m_PositiveBtn(other.m_PositiveBtn),
      m_PositiveBtnName(other.m_PositiveBtnName),
      m_NegativeBtn(other.m_NegativeBtn),
      m_NegativeBtnName(other.m_NegativeBtnName),
      m_canvas(other.m_canvas) {}

void AlertPanel::Open(const std::optional<std::string>& title, const std::optional<std::string>& message,
                      const std::optional<std::string>& positiveBtnName, System::Action<> positiveCall,
                      const std::optional<std::string>& negativeBtnName, System::Action<> negativeCall,
                      bool dontDestroySelf) {
    KILN_ASSERT_MAIN_THREAD();
    Debug::LogError(OpenLog);
    m_PositiveCall = std::move(positiveCall);
    m_NegativeCall = std::move(negativeCall);
    m_DontDestroySelf = dontDestroySelf;
    m_Closing = false;

    // A canvas set in the prefab wins; the lookup runs only when it is unset, and its result is
    // kept for later calls.
    if (!m_canvas) m_canvas = gameObject()->GetComponent<Canvas>();
    if (m_canvas) {
        m_canvas->set_overrideSorting(true);
        m_canvas->set_sortingOrder(SortingOrder);
    } else {
        Debug::LogWarning("AlertPanel.Open> no canvas on '" + gameObject()->name() + "': the box may sort under other UI");
    }
    if (m_Title) m_Title->set_text(title.value_or(std::string()));
    if (m_Content) m_Content->set_text(message.value_or(std::string()));
    SetUpButton(m_PositiveBtn, m_PositiveBtnName, positiveBtnName, true);
    SetUpButton(m_NegativeBtn, m_NegativeBtnName, negativeBtnName, false);
}

void AlertPanel::SetUpButton(const Ref<Button>& button, const Ref<Text>& label,
                             const std::optional<std::string>& name, bool positive) {
    if (label) label->set_text(name.value_or(std::string()));
    if (!button) {
        if (name) Debug::LogWarning(std::string("AlertPanel.Open> the box has no ") +
                                    (positive ? "positive" : "negative") + " button for '" + *name + "'");
        return;
    }
    // Open may run again on the same box. Without this, the earlier listener would remain and one
    // click would be delivered twice.
    button->onClick().RemoveAllListeners();
    // Presence decides, not length: an empty string still shows a button with a blank label, while
    // null hides it.
    button->gameObject()->SetActive(name.has_value());
    // The listener holds the box by handle: a click after the box is gone does nothing.
    Ref<AlertPanel> self(this);
    button->onClick().AddListener(System::Action<>([self, positive] {
        if (!self) return;
        if (positive) self->OnPositiveClick();
        else self->OnNegativeClick();
    }));
}

void AlertPanel::OnButtonClick(bool positive) {
    KILN_ASSERT_MAIN_THREAD();
    if (m_Closing) return;
    // A local copy, because the callback may call Open on this same box and overwrite the members
    // while it is running.
    System::Action<> call = positive ? m_PositiveCall : m_NegativeCall;
    // With the box kept open, m_Closing stays false, so two clicks run the callback twice.
    // Otherwise the first click sets the flag and the second returns above.
    if (!m_DontDestroySelf) {
        m_Closing = true;
        Object::Destroy(gameObject());
    }
    // A button without an action still closes the box, since this check comes after the destroy.
    if (call.IsNull()) return;
    try {
        call.Invoke();
    } catch (...) {
        // An exception from the callback is logged and stops here, so it doesn't reach the
        // button's click handling.
        Debug::LogException(std::current_exception());
    }
}

void AlertPanel::RemapReferences(const KilnEngine::ObjectRemap& remap) {
    ComponentSerialization::RemapReferences(*this, remap);
}

// Covers the same seven references as the copy constructor; callbacks and flags are run state and
// stay out.
void AlertPanel::RegisterSerialization() {
    using S = ComponentSerialization;
    // Private fields: the accessors are lambdas of this class.
    S::Register<AlertPanel>(
        TypeName,
        S::Field<AlertPanel>("m_Title", &AlertPanel::title, [](AlertPanel& p, Ref<Text> v) { p.m_Title = v; }),
        S::Field<AlertPanel>("m_Content", &AlertPanel::content, [](AlertPanel& p, Ref<Text> v) { p.m_Content = v; }),
        S::Field<AlertPanel>("m_PositiveBtn", &AlertPanel::positiveBtn,
                             [](AlertPanel& p, Ref<Button> v) { p.m_PositiveBtn = v; }),
        S::Field<AlertPanel>("m_PositiveBtnName", &AlertPanel::positiveBtnName,
                             [](AlertPanel& p, Ref<Text> v) { p.m_PositiveBtnName = v; }),
        S::Field<AlertPanel>("m_NegativeBtn", &AlertPanel::negativeBtn,
                             [](AlertPanel& p, Ref<Button> v) { p.m_NegativeBtn = v; }),
        S::Field<AlertPanel>("m_NegativeBtnName", &AlertPanel::negativeBtnName,
                             [](AlertPanel& p, Ref<Text> v) { p.m_NegativeBtnName = v; }),
        S::Field<AlertPanel>("m_canvas", &AlertPanel::canvas, [](AlertPanel& p, Ref<Canvas> v) { p.m_canvas = v; }));
}
