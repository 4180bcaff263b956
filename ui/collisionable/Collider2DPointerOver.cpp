/*
 * Forwards pointer enter and exit to the listeners, filtered by the button state at the moment of
 * each call.
 */
#include "ui/collisionable/Collider2DPointerOver.h"

#include "ui/input/PrimaryPointer.h"

namespace UC::Collisionable {

using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

Collider2DPointerOver::Collider2DPointerOver(const Collider2DPointerOver& other)
    : MonoBehaviour(other), m_OnEnter(CopyEvent(other.m_OnEnter)), m_OnExit(CopyEvent(other.m_OnExit)) {}

void Collider2DPointerOver::OnPointerEnter(KilnEngine::EventSystems::PointerEventData&) {
    if (m_OnEnter && UC::Input::PrimaryPointer::Held()) m_OnEnter->Invoke();
}

// The button is tested anew here, so calls need not pair up: pressing after entering gives an exit
// without an enter.
void Collider2DPointerOver::OnPointerExit(KilnEngine::EventSystems::PointerEventData&) {
    if (m_OnExit && UC::Input::PrimaryPointer::Held()) m_OnExit->Invoke();
}

void Collider2DPointerOver::OnDestroy() {
    ClearEvent(m_OnEnter);
    ClearEvent(m_OnExit);
}

} // namespace UC::Collisionable
