/*
 * Decides from the box alone whether a stack value can stand for a delegate type.
 */
#include "luart/LuaDelegateCheck.h"

#include "luart/detail/LuaClassMeta.h"

namespace LuaInterface {

bool LuaCheckDelegateType(const std::type_info& type, lua_State* L, int idx) noexcept {
    const int kind = lua_type(L, idx);
    if (kind == LUA_TNIL) return true;
    if (kind != LUA_TUSERDATA) return false;
    const detail::ObjectBox* box = detail::ToBox(L, idx);
    if (!box) return false;
    // This test comes before the type comparison, so an emptied box passes whatever its Type.
    const bool gone = box->BoxKind == detail::ObjectBox::Kind::Program ? !box->Owner : !box->Engine;
    if (gone) return true;
    return box->BoxKind == detail::ObjectBox::Kind::Program && *box->Type == type;
}

} // namespace LuaInterface
