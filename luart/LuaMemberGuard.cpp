#include "luart/LuaMemberGuard.h"

#include "luart/detail/LuaClassMeta.h"

#include "kiln/base/Exceptions.h"

#include <exception>
#include <string>

namespace LuaInterface {

namespace {
// Main thread only, like every Lua call.
std::shared_ptr<const LuaException> s_Last;

// Text of the current exception, or `replacement` when given; keeps it as
// the most recent LuaException, building one (and so notifying the hook)
// only when the failure is not one already.
std::string TakeCurrentFailure(const std::string* replacement) {
    std::string text;
    try {
        throw;
    } catch (const LuaException& e) {
        if (!replacement) {
            s_Last = std::make_shared<LuaException>(e);
            return e.Message();
        }
    } catch (const System::Exception& e) {
        text = e.Message().empty() ? std::string(e.TypeName()) : e.Message();
    } catch (const std::exception& e) {
        text = e.what();
    }
    if (replacement) text = *replacement;
    s_Last = std::make_shared<LuaException>(text);
    return text;
    // Anything else (LuaJIT's own unwinding) propagates from `throw;`.
}
} // namespace

std::shared_ptr<const LuaException> LastMemberException() { return s_Last; }
void ResetLastMemberException() { s_Last.reset(); }

namespace detail {

bool HoldsNoObject(lua_State* L, int idx) {
    // A class table or any other non-object stands for no object too.
    ObjectBox* box = ToBox(L, idx);
    if (!box) return true;
    return box->BoxKind == ObjectBox::Kind::Engine ? !box->Engine : box->Raw == nullptr;
}

void PushMemberFailure(lua_State* L) {
    const std::string text = TakeCurrentFailure(nullptr);
    lua_pushlstring(L, text.data(), text.size());
}

void PushVarFailure(lua_State* L, const char* varName) {
    std::string text;
    if (HoldsNoObject(L, 1)) {
        const std::string nilText = std::string("attempt to index ") + varName + " on a nil value";
        text = TakeCurrentFailure(&nilText);
    } else {
        text = TakeCurrentFailure(nullptr);
    }
    lua_pushlstring(L, text.data(), text.size());
}

} // namespace detail
} // namespace LuaInterface
