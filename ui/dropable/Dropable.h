#pragma once
// UC.Dropable.Dropable: when something is dropped on its object, raises
// Drop once for each drop target (an object with an IDrop component) under
// the pointer, in raycast order. Two lists per drop, once per gesture.

#include "ui/input/EventObject.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/eventsystems/EventHandlers.h"

#include <memory>

namespace UC::Dropable {

class Dropable : public KilnEngine::MonoBehaviour, public KilnEngine::EventSystems::IDropHandler {
public:
    using DropEvent = KilnEngine::Events::KilnEvent<KilnEngine::Ref<KilnEngine::SceneObject>>;
    static constexpr const char* TypeName = "UC.Dropable.Dropable";

    Dropable() = default;
    Dropable(const Dropable& other) : MonoBehaviour(other), m_Drop(UC::Input::CopyEvent(other.m_Drop)) {}

    const std::shared_ptr<DropEvent>& Drop() const noexcept { return m_Drop; }
    void set_Drop(std::shared_ptr<DropEvent> value) { m_Drop = std::move(value); }

    void OnDrop(KilnEngine::EventSystems::PointerEventData& eventData) override;
    void OnDestroy() override { UC::Input::ClearEvent(m_Drop); }

private:
    std::shared_ptr<DropEvent> m_Drop = std::make_shared<DropEvent>();
};

} // namespace UC::Dropable
