#pragma once
// UC.InputField_.WXInputFieldAdapter: takes pointer clicks and exits on its
// own object and does nothing with them, so they don't travel on to
// handlers on its parents (input fields on the mini-game host).

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

namespace UC::InputField_ {

class WXInputFieldAdapter : public KilnEngine::MonoBehaviour,
                            public KilnEngine::EventSystems::IPointerClickHandler,
                            public KilnEngine::EventSystems::IPointerExitHandler {
public:
    static constexpr const char* TypeName = "UC.InputField_.WXInputFieldAdapter";

    void OnPointerClick(KilnEngine::EventSystems::PointerEventData&) override {}
    void OnPointerExit(KilnEngine::EventSystems::PointerEventData&) override {}
};

} // namespace UC::InputField_
