#pragma once
// AlertPanel: the launcher's built-in message box, the component on the
// packaged prefab "BuiltinMsgBox" (UpdateHelper::ShowAlert opens one).
//
// Open shows a title, a message and up to two buttons: a button shows only
// when its label is given (a null label hides it). The box sorts on its own
// canvas above everything else. A click closes the box (unless
// dontDestroySelf) and then runs that button's callback; a box that is
// closing ignores further clicks, so one choice runs one callback even when
// the button is hit again before the deferred destroy.
//
// The scene references are serialized fields of the prefab. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/Text.h"

#include <optional>
#include <string>

class AlertPanel : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "AlertPanel";
    // Above every other canvas.
    static constexpr int SortingOrder = KilnEngine::Canvas::MaxSortingOrder;
    static constexpr const char* OpenLog = "AlertPanel.Open>alert show!";

    AlertPanel() = default;
    // Copies the scene references only: callbacks belong to the box that was opened.
    AlertPanel(const AlertPanel& other);

    void Open(const std::optional<std::string>& title, const std::optional<std::string>& message,
              const std::optional<std::string>& positiveBtnName, System::Action<> positiveCall,
              const std::optional<std::string>& negativeBtnName, System::Action<> negativeCall,
              bool dontDestroySelf);

    // A click on one of the buttons, as the buttons' listeners deliver it.
    void OnPositiveClick() { OnButtonClick(true); }
    void OnNegativeClick() { OnButtonClick(false); }

    // Registers the serialized fields (the prefab's references); again
    // after a test reset the serialization registry.
    static void RegisterSerialization();

    KilnEngine::Ref<KilnEngine::UI::Text> title() const { return m_Title; }
    KilnEngine::Ref<KilnEngine::UI::Text> content() const { return m_Content; }
    KilnEngine::Ref<KilnEngine::UI::Button> positiveBtn() const { return m_PositiveBtn; }
    KilnEngine::Ref<KilnEngine::UI::Text> positiveBtnName() const { return m_PositiveBtnName; }
    KilnEngine::Ref<KilnEngine::UI::Button> negativeBtn() const { return m_NegativeBtn; }
    KilnEngine::Ref<KilnEngine::UI::Text> negativeBtnName() const { return m_NegativeBtnName; }
    KilnEngine::Ref<KilnEngine::Canvas> canvas() const { return m_canvas; }

protected:
    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;

private:
    void OnButtonClick(bool positive);
    void SetUpButton(const KilnEngine::Ref<KilnEngine::UI::Button>& button,
                     const KilnEngine::Ref<KilnEngine::UI::Text>& label, const std::optional<std::string>& name,
                     bool positive);

    KilnEngine::Ref<KilnEngine::UI::Text> m_Title;
    KilnEngine::Ref<KilnEngine::UI::Text> m_Content;
    KilnEngine::Ref<KilnEngine::UI::Button> m_PositiveBtn;
    KilnEngine::Ref<KilnEngine::UI::Text> m_PositiveBtnName;
    KilnEngine::Ref<KilnEngine::UI::Button> m_NegativeBtn;
    KilnEngine::Ref<KilnEngine::UI::Text> m_NegativeBtnName;
    KilnEngine::Ref<KilnEngine::Canvas> m_canvas;
    System::Action<> m_PositiveCall;
    System::Action<> m_NegativeCall;
    bool m_DontDestroySelf = false;
    bool m_Closing = false;
};
