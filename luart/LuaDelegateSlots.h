#pragma once
// The per-type slots of a delegate type D, process-wide (not per state):
// creation (a Lua function, optionally with a self table, to a D), the type
// check at a stack position and the push. LuaRegisterDelegateType<D>() fills
// all three; a later call overwrites them with equivalent callbacks, and
// LuaDelegateSlotsReset() empties every filled type (tests).
//
//   LuaRegisterDelegateType<AsyncLoadedDelegate>();
//   LuaDelegateSlots<AsyncLoadedDelegate>::Check()(L, 2);

#include "luart/LuaApi.h"
#include "luart/LuaDelegateCheck.h"
#include "luart/LuaDelegateDefault.h"
#include "luart/LuaDelegateFactoryBase.h"
#include "luart/LuaDelegateType.h"
#include "luart/LuaFunction.h"
#include "luart/LuaState.h"
#include "luart/LuaTable.h"

#include <functional>
#include <memory>

namespace LuaInterface {

// LuaDelegatePush.h, included at the end of this file.
template <class D>
void LuaPushDelegate(lua_State* L, const D* value);

namespace detail {
// Remembers a reset of one type's slots; LuaDelegateSlotsReset runs them all.
void AddDelegateSlotsReset(void (*reset)());
} // namespace detail

void LuaDelegateSlotsReset();

template <class D>
class LuaDelegateSlots {
public:
    using CreateFn = std::function<D(LuaState&, const std::shared_ptr<LuaFunction>&, const std::shared_ptr<LuaTable>&)>;
    using CheckFn = std::function<bool(lua_State*, int)>;
    using PushFn = std::function<void(lua_State*, const D*)>;

    // Empty until registered. Filled and read on the main thread only.
    static const CreateFn& Create() noexcept { return s_Create; }
    static const CheckFn& Check() noexcept { return s_Check; }
    static const PushFn& Push() noexcept { return s_Push; }

    static void SetCreate(CreateFn fn) {
        Track();
        s_Create = std::move(fn);
    }
    // A missing callback leaves the slot as it was.
    static void InitCheck(CheckFn fn) {
        if (!fn) return;
        Track();
        s_Check = std::move(fn);
    }
    static void SetPush(PushFn fn) {
        Track();
        s_Push = std::move(fn);
    }
    static void Reset() {
        s_Create = nullptr;
        s_Check = nullptr;
        s_Push = nullptr;
    }

private:
    static void Track() {
        if (s_Tracked) return;
        detail::AddDelegateSlotsReset(&Reset);
        s_Tracked = true;
    }

    static inline CreateFn s_Create;
    static inline CheckFn s_Check;
    static inline PushFn s_Push;
    static inline bool s_Tracked = false;
};

// The creator of D: a nil function (missing, or a released reference)
// gives D's shared default delegate; a self table selects the self form.
template <class D>
D LuaCreateDelegate(LuaState& state, const std::shared_ptr<LuaFunction>& fn,
                    const std::shared_ptr<LuaTable>& self = nullptr) {
    if (!fn || fn->GetReference() <= 0) return LuaDefaultDelegate<D>::Get();
    using Factory = LuaDelegateFactory<LuaDelegateSignature<D>>;
    return MakeLuaDelegate<D>(self ? Factory::Create(state, fn, self) : Factory::Create(state, fn));
}

template <class D>
void LuaRegisterDelegateType() {
    static_assert(IsLuaDelegateType<D>::value, "not a delegate type");
    LuaDelegateSlots<D>::SetCreate(&LuaCreateDelegate<D>);
    LuaDelegateSlots<D>::InitCheck([](lua_State* L, int idx) { return LuaCheckDelegateType<D>(L, idx); });
    LuaDelegateSlots<D>::SetPush([](lua_State* L, const D* value) { LuaPushDelegate<D>(L, value); });
}

} // namespace LuaInterface

#include "luart/LuaDelegatePush.h"
