/*
 * Watches the primary pointer each frame and raises an event for presses outside its own
 * rectangle. Initialize caches the camera and rectangle that Update tests against.
 */
#include "ui/clickable/DeselectButton.h"

#include "ui/input/PrimaryPointer.h"

#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"

namespace UC {

using namespace KilnEngine;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

DeselectButton::DeselectButton(const DeselectButton& other)
    : MonoBehaviour(other), m_Deselect(CopyEvent(other.m_Deselect)) {}

void DeselectButton::Initialize() {
    _mainCam = Camera::main();
    // Tells a camera that was lost later from one that never existed; only the first case triggers
    // a new lookup in Update.
    m_HadCamera = _mainCam != nullptr;
    _cachedRectTransform = GetComponent<RectTransform>();
    _isInitialized = true;
}

void DeselectButton::Awake() { Initialize(); }

void DeselectButton::Update() {
    if (!_isInitialized) Initialize();
    // Leaves early in frames without a press, so the camera check and rectangle test run only when
    // needed.
    if (!UC::Input::PrimaryPointer::Down()) return;
    if (m_HadCamera && !_mainCam) Initialize();
    if (RectTransformUtility::RectangleContainsScreenPoint(_cachedRectTransform, UC::Input::PrimaryPointer::Position(),
                                                           _mainCam))
        return;
    if (m_Deselect) m_Deselect->Invoke();
}

void DeselectButton::OnDestroy() { ClearEvent(m_Deselect); }

} // namespace UC
