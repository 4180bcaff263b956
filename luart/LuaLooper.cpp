/*
 * Fetches three Lua functions by name once, then calls them from the engine's frame callbacks.
 * Raise is the shared path: it logs a standard exception instead of letting it reach the engine,
 * and its result tells Update whether to collect.
 */
#include "luart/LuaLooper.h"

#include "luart/LuaFunction.h"
#include "luart/LuaState.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/Time.h"

#include <exception>

namespace LuaInterface {

LuaLooper::LuaLooper(LuaState* state) : m_State(state) {
    if (!m_State) return;
    m_Update = m_State->GetFunction("Update");
    m_LateUpdate = m_State->GetFunction("LateUpdate");
    m_FixedUpdate = m_State->GetFunction("FixedUpdate");
}

LuaLooper::~LuaLooper() { Destroy(); }

bool LuaLooper::Raise(const std::shared_ptr<LuaFunction>& function, int args, float a, float b) {
    // A missing or dead function counts as not raised, so Update skips collection then too.
    if (!function || !function->IsAlive()) return false;
    try {
        function->BeginPCall();
        // The count decides what Lua receives: LateUpdate passes 0, so its two zeros are never
        // pushed.
        if (args > 0) function->Push(a);
        if (args > 1) function->Push(b);
        function->PCall();
        function->EndPCall();
        return true;
    } catch (const std::exception& error) {
        KilnEngine::Debug::LogException(error);
        return false;
    }
}

void LuaLooper::Update() {
    if (Raise(m_Update, 2, KilnEngine::Time::deltaTime(), KilnEngine::Time::unscaledDeltaTime()) && m_State)
        m_State->Collect();
}

void LuaLooper::LateUpdate() { Raise(m_LateUpdate, 0, 0, 0); }

void LuaLooper::FixedUpdate() { Raise(m_FixedUpdate, 1, KilnEngine::Time::fixedDeltaTime(), 0); }

void LuaLooper::OnDestroy() { Destroy(); }

// Can run twice, from OnDestroy and again from the destructor; the second pass finds only null
// members.
void LuaLooper::Destroy() {
    // Handles may be shared with other holders: dropping ours lets the
    // last owner's destruction queue the slot for the collection step.
    m_Update.reset();
    m_LateUpdate.reset();
    m_FixedUpdate.reset();
    m_State = nullptr;
}

} // namespace LuaInterface
