/*
 * Raises the missing-object error that Self needs when position 1 yields no object, naming the
 * class as Lua does.
 */
#include "luabind/BindingSupport.h"

#include "luart/LuaArray.h"

namespace LuaFramework::Bindings::detail {

void ThrowNoObject(lua_State* L, const std::type_info& type) {
    throw System::NullReferenceException(LuaInterface::detail::ClassNameIn(L, type) + ": no object (nil or destroyed)");
}

} // namespace LuaFramework::Bindings::detail
