#pragma once
// UC.Button_.ButtonClickAnimator: shrinks a button slightly while pressed
// (Big 98 %, Custom OrderScale, RealScale and Small 95 %; RealScale takes
// the target's scale at each press, so a script's rescale is followed) and
// tweens it back on release. Scaling needs the target's object to carry no
// button, or an enabled interactable one. A press that shrank the target
// always tweens back, even when the button stopped being interactable
// meanwhile; one that did not shrink never tweens. Focus loss mid-press
// snaps back at once; destruction kills the target's tweens.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/eventsystems/EventHandlers.h"
#include "kiln/engine/math/Vector3.h"

namespace UC::Button_ {

class ButtonClickAnimator : public KilnEngine::MonoBehaviour,
                            public KilnEngine::EventSystems::IPointerDownHandler,
                            public KilnEngine::EventSystems::IPointerUpHandler {
public:
    enum class ButtonAnimatorMode : int32_t { Big = 0, Custom = 1, RealScale = 2, Small = 3 };
    static constexpr const char* TypeName = "UC.Button_.ButtonClickAnimator";

    KilnEngine::Ref<KilnEngine::Transform> TargetTr;
    ButtonAnimatorMode mode = ButtonAnimatorMode::Big;
    float Duration = 0.1f;
    float OrderScale = 0.95f;

    void set_Duration1(float value) noexcept { Duration = value; }
    void set_OrderScale1(float value) noexcept { OrderScale = value; }
    KilnEngine::Vector3 initScale() const noexcept { return m_InitScale; }
    KilnEngine::Vector3 orderScale() const noexcept { return m_OrderScale; }

    void InitScale();

    void Start() override;
    void OnPointerDown(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

private:
    bool CanScale() const;

    KilnEngine::Vector3 m_InitScale = KilnEngine::Vector3::one();
    KilnEngine::Vector3 m_OrderScale = KilnEngine::Vector3::one();
    bool _isInit = false;
    bool _isDown = false;
};

} // namespace UC::Button_
