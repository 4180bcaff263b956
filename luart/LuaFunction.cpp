/*
 * Drives a protected Lua call in steps, keeping the stack indices of each open call in its own
 * frame. BeginPCall pushes the traceback handler and then the function, arguments go above them,
 * and PCall leaves the results in their place. Reads walk those results until EndPCall cuts the
 * stack back. Each step uses the last frame, so nested calls must end innermost first.
 */
#include "luart/LuaFunction.h"

#include "luart/LuaException.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"

#include <string>

namespace LuaInterface {

lua_State* LuaFunction::OpenCallState() const {
    LuaState* state = GetLuaState();
    if (!state || m_Calls.empty()) throw System::InvalidOperationException("LuaFunction: no call is open");
    return state->L();
}

void LuaFunction::BeginPCall() {
    LuaState* state = GetLuaState();
    if (!state)
        throw System::ObjectDisposedException("LuaFunction: the function reference was released or its state closed");
    lua_State* L = state->L();
    CallFrame frame;
    frame.OldTop = lua_gettop(L);
    state->PushTraceback(L);
    LuaBaseRef::Push(L);
    m_Calls.push_back(frame);
}

void LuaFunction::PushNil() { lua_pushnil(OpenCallState()); }

void LuaFunction::PCall() {
    lua_State* L = OpenCallState();
    // By index: calls nested inside this one grow m_Calls meanwhile.
    const size_t depth = m_Calls.size() - 1;
    const int handler = m_Calls[depth].OldTop + 1;
    // With OldTop 5 the handler sits at 6 and the function at 7; two arguments raise the top to 9,
    // giving 9 - 6 - 1 = 2.
    const int args = lua_gettop(L) - handler - 1;
    if (lua_pcall(L, args, LUA_MULTRET, handler) != 0) {
        std::string text = DescribeLuaError(L, -1);
        EndPCall();
        throw LuaException::FromHandlerText(std::move(text));
    }
    CallFrame& frame = m_Calls[depth];
    frame.FirstResult = handler + 1;
    // Without results the top is the handler, one below FirstResult, so ResultCount gives 0.
    frame.ResultEnd = lua_gettop(L);
    frame.NextRead = frame.FirstResult;
}

int LuaFunction::NextResultIndex() {
    CallFrame& frame = m_Calls.back();
    if (frame.FirstResult == 0) throw System::InvalidOperationException("LuaFunction: result read before PCall");
    return frame.NextRead++;
}

int LuaFunction::ResultCount() const {
    if (m_Calls.empty() || m_Calls.back().FirstResult == 0) return 0;
    return m_Calls.back().ResultEnd - m_Calls.back().FirstResult + 1;
}

void LuaFunction::EndPCall() {
    if (m_Calls.empty()) return;
    const int oldTop = m_Calls.back().OldTop;
    m_Calls.pop_back();
    if (LuaState* state = GetLuaState()) lua_settop(state->L(), oldTop);
}

void LuaFunction::Call() {
    BeginPCall();
    PCall();
    EndPCall();
}

} // namespace LuaInterface
