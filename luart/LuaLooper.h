#pragma once
// LuaLooper: the per-frame component that raises the Lua beats. Each frame
// it calls the run time's Lua "Update(deltaTime, unscaledDeltaTime)" (which
// raises UpdateBeat), "LateUpdate()" (LateUpdateBeat) and, per fixed step,
// "FixedUpdate(fixedDeltaTime)" (FixedUpdateBeat). After an Update that
// raised no error it runs the state's collection step. A Lua error is logged
// and the frame goes on.

#include "kiln/engine/MonoBehaviour.h"

#include <memory>

namespace LuaInterface {

class LuaFunction;
class LuaState;

class LuaLooper : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaInterface.LuaLooper";

    explicit LuaLooper(LuaState* state);
    ~LuaLooper() override;

    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    LuaState* luaState() const noexcept { return m_State; }
    // Drops the Lua entry points; the looper then does nothing.
    void Destroy();

private:
    bool Raise(const std::shared_ptr<LuaFunction>& function, int args, float a, float b);

    LuaState* m_State;
    std::shared_ptr<LuaFunction> m_Update;
    std::shared_ptr<LuaFunction> m_LateUpdate;
    std::shared_ptr<LuaFunction> m_FixedUpdate;
};

} // namespace LuaInterface
