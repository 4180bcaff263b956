#pragma once
// LuaFunction: a handle of a Lua function and the call layer over it.
//
//   f->BeginPCall();  f->Push(a); f->Push(b);  f->PCall();
//   int r = f->CheckValue<int>();  f->EndPCall();
//
// BeginPCall places the traceback handler and the function; PCall runs them
// protected and, on a Lua error, ends the call and throws LuaException with
// the error text. A failing read ends the call before the error leaves.
// EndPCall restores the Lua stack to what it was at BeginPCall. Calls nest:
// a call begun while another through the same handle is open is kept on a
// stack and gives the outer call back at its EndPCall.

#include "luart/LuaBaseRef.h"
#include "luart/LuaStack.h"

#include <vector>

namespace LuaInterface {

class LuaFunction : public LuaBaseRef {
public:
    using LuaBaseRef::LuaBaseRef;

    // Throws System::ObjectDisposedException when the handle was released
    // or its state is gone; nothing is pushed then.
    void BeginPCall();
    template <class T>
    void Push(const T& value) {
        lua_State* L = OpenCallState();
        try {
            LuaPush(L, value);
        } catch (...) {
            EndPCall();
            throw;
        }
    }
    void PushNil();
    void PCall();
    // Reads the next result (the first on the first read).
    template <class T>
    T CheckValue() {
        lua_State* L = OpenCallState();
        const int idx = NextResultIndex();
        try {
            return LuaCheck<T>(L, idx);
        } catch (...) {
            EndPCall();
            throw;
        }
    }
    double CheckNumber() { return CheckValue<double>(); }
    bool CheckBoolean() { return CheckValue<bool>(); }
    // Results the finished call left (0 before PCall).
    int ResultCount() const;
    void EndPCall();
    // Begin, call, end.
    void Call();

    // One-shot convenience: pushes args, calls, reads R (or nothing).
    template <class R = void, class... Args>
    R Invoke(const Args&... args) {
        BeginPCall();
        (Push(args), ...);
        PCall();
        if constexpr (std::is_void_v<R>) {
            EndPCall();
        } else {
            R result = CheckValue<R>();
            EndPCall();
            return result;
        }
    }

private:
    struct CallFrame {
        int OldTop = 0;     // top before BeginPCall
        int FirstResult = 0; // 0 until PCall succeeded
        int ResultEnd = 0;
        int NextRead = 0;
    };
    lua_State* OpenCallState() const;
    int NextResultIndex();

    std::vector<CallFrame> m_Calls;
};

} // namespace LuaInterface
