#pragma once
// LuaException: the one C++ exception a Lua error becomes (built at the
// protected call). Building one notifies the host's exception hook once. The
// hook is guarded: an exception built while the hook runs, or while the host
// runs its own error handler inside a LuaException::HandlerScope, notifies
// nobody, so a failing handler cannot re-arm itself frame after frame.

#include "kiln/base/Exceptions.h"

#include <functional>
#include <string>

struct lua_State;

namespace LuaInterface {

class LuaException : public System::Exception {
public:
    using Hook = std::function<void(const LuaException&)>;

    explicit LuaException(std::string message, std::string traceback = {});
    // From the error handler's text: the traceback it appended is split off.
    static LuaException FromHandlerText(std::string text);
    const char* TypeName() const noexcept override { return "LuaInterface.LuaException"; }
    // The traceback the error handler appended, when there was one.
    const std::string& Traceback() const noexcept { return m_Traceback; }

    static void SetHook(Hook hook);
    static void ResetHook();

    // Marks the host's handling of a previous Lua exception; exceptions built
    // inside it do not notify the hook.
    class HandlerScope {
    public:
        HandlerScope() noexcept;
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;
    };

private:
    std::string m_Traceback;
};

// Text of the Lua value at idx as an error message: strings and numbers as
// they are, values with __tostring through it, anything else described
// ("(error object is a table value)"); never empty.
std::string DescribeLuaError(lua_State* L, int idx);

} // namespace LuaInterface
