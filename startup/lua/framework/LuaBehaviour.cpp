/*
 * Holds Lua function handles for one component and calls them from the engine's life-cycle hooks.
 * Replace takes a hold and Release gives it back, so each filled slot stands for exactly one hold.
 */
#include "startup/lua/framework/LuaBehaviour.h"

#include "luart/LuaFunction.h"

#include "kiln/engine/Debug.h"

#include <exception>
#include <utility>

namespace LuaFramework {

// The index is copied, so after Repaint(3, false) on the original, the same call on the copy does
// nothing.
LuaBehaviour::LuaBehaviour(const LuaBehaviour& other) : MonoBehaviour(other), m_Index(other.m_Index) {}

LuaBehaviour::~LuaBehaviour() {
    // A component freed without its destroy hook (never woken) still lets go.
    Dispose();
}

void LuaBehaviour::Replace(Function& slot, Function value) {
    // Releasing first could end the very function being set again.
    if (value && value == slot) return;
    Release(slot);
    if (value) value->AddRef();
    slot = std::move(value);
}

void LuaBehaviour::Release(Function& slot) {
    // The slot is emptied before the release, so code reached from it cannot release the same hold
    // twice.
    Function held = std::move(slot);
    slot.reset();
    if (held && held->IsAlive()) held->Release();
    else if (held) held->DropHold();
}

void LuaBehaviour::CallIfSet(const Function& slot) {
    // The copy keeps the handle while the callback may replace the property.
    const Function function = slot;
    if (function && function->IsAlive()) function->Call();
}

void LuaBehaviour::Dispose() {
    Release(m_OnAwake);
    Release(m_OnStart);
    Release(m_OnEnabled);
    Release(m_OnDisabled);
    Release(m_OnDestroyed);
    Release(m_OnRepaint);
}

void LuaBehaviour::Repaint(int32_t index, bool force) {
    if (index < 0 || (!force && index == m_Index)) return;
    // Stored even when no callback runs or it fails; repeating that index then needs force.
    m_Index = index;
    const Function function = m_OnRepaint;
    if (!function || !function->IsAlive()) return;
    try {
        function->Invoke(index);
    } catch (const std::exception&) {
        // A failed repaint is the script's own business.
    }
}

void LuaBehaviour::Awake() { CallIfSet(m_OnAwake); }
void LuaBehaviour::Start() { CallIfSet(m_OnStart); }
void LuaBehaviour::OnEnable() { CallIfSet(m_OnEnabled); }

void LuaBehaviour::OnDisable() {
    try {
        CallIfSet(m_OnDisabled);
    } catch (const std::exception& error) {
        KilnEngine::Debug::LogException(error);
    }
}

void LuaBehaviour::OnDestroy() {
    try {
        CallIfSet(m_OnDestroyed);
    } catch (...) {
        Dispose();
        throw;
    }
    Dispose();
}

// Empties the slots, so a disable or destroy that follows the quit calls no script.
void LuaBehaviour::OnApplicationQuit() { Dispose(); }

} // namespace LuaFramework
