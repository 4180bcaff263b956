#pragma once
// LuaBehaviour: forwards its object's life-cycle notifications to Lua
// functions a script set on it: woken (OnAwake), first frame (OnStart),
// enabled, disabled, destroyed, and the repaint request (Repaint ->
// OnRepaint(index)). Each function is held (one hold on its handle) from the
// moment it is set until it is replaced, Dispose runs, the component is
// destroyed or the application quits, so no Lua function outlives its
// object.
//
// Callbacks run without arguments, only when set and still valid, from a
// local copy, so a callback may replace its own property or destroy the
// object. Errors of OnAwake, OnStart, OnEnabled and OnDestroyed reach the
// engine (which logs them); OnDisabled's are logged here and swallowed,
// Repaint's swallowed silently. Dispose runs after OnDestroyed even when it
// raised. Main thread only.

#include "kiln/engine/MonoBehaviour.h"

#include <cstdint>
#include <memory>

namespace LuaInterface {
class LuaFunction;
}

namespace LuaFramework {

class LuaBehaviour : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.LuaBehaviour";
    using Function = std::shared_ptr<LuaInterface::LuaFunction>;

    LuaBehaviour() = default;
    // A copy holds no callbacks: each function belongs to one object.
    LuaBehaviour(const LuaBehaviour& other);
    ~LuaBehaviour() override;

    const Function& OnAwake() const noexcept { return m_OnAwake; }
    void set_OnAwake(Function value) { Replace(m_OnAwake, std::move(value)); }
    const Function& OnStart() const noexcept { return m_OnStart; }
    void set_OnStart(Function value) { Replace(m_OnStart, std::move(value)); }
    const Function& OnEnabled() const noexcept { return m_OnEnabled; }
    void set_OnEnabled(Function value) { Replace(m_OnEnabled, std::move(value)); }
    const Function& OnDisabled() const noexcept { return m_OnDisabled; }
    void set_OnDisabled(Function value) { Replace(m_OnDisabled, std::move(value)); }
    const Function& OnDestroyed() const noexcept { return m_OnDestroyed; }
    void set_OnDestroyed(Function value) { Replace(m_OnDestroyed, std::move(value)); }
    const Function& OnRepaint() const noexcept { return m_OnRepaint; }
    void set_OnRepaint(Function value) { Replace(m_OnRepaint, std::move(value)); }

    int32_t index() const noexcept { return m_Index; }

    // Releases the six functions (awake, start, enabled, disabled,
    // destroyed, repaint) and clears them.
    void Dispose();
    // Nothing for a negative index, or an unchanged one without force;
    // otherwise remembers it and calls OnRepaint(index).
    void Repaint(int32_t index, bool force);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    static void Replace(Function& slot, Function value);
    static void Release(Function& slot);
    static void CallIfSet(const Function& slot);

    int32_t m_Index = -1;
    Function m_OnAwake;
    Function m_OnStart;
    Function m_OnEnabled;
    Function m_OnDisabled;
    Function m_OnDestroyed;
    Function m_OnRepaint;
};

} // namespace LuaFramework
