#pragma once
// The caller-supplied functions a scroll view keeps: replacing one lets go
// of the old one's Lua side (unless the same one is put back), and the view
// lets go of all of them when it is destroyed.

#include "startup/lua/LuaUtil.h"

#include <utility>

namespace UC::ScrollRect_ {

template <class D>
void ReplaceFunction(D& slot, D value) {
    if (slot && !(slot == value)) LuaFramework::LuaUtil::Dispose(slot);
    slot = std::move(value);
}

template <class D>
void ReleaseFunction(D& slot) {
    LuaFramework::LuaUtil::Dispose(slot);
    slot = {};
}

} // namespace UC::ScrollRect_
