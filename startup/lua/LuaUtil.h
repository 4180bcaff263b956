#pragma once
// LuaUtil.Dispose: releases the Lua function (and self table) references
// behind every entry of a delegate that wraps a Lua function. Components
// that keep a Lua-supplied callback call it when the callback is replaced or
// the component goes away. Other entries are left alone, an empty delegate
// does nothing, and the delegate itself is not changed: the caller replaces
// or clears it afterwards. Each delegate handed out by the bridge holds its
// own share of the wrapper, so releasing it never frees a wrapper another
// holder still uses. Main thread only.

#include "luart/LuaDelegateHold.h"

#include "kiln/base/Delegate.h"

namespace LuaFramework {

class LuaUtil {
public:
    // Returns how many Lua-backed entries were released.
    template <class Sig>
    static int Dispose(const System::Delegate<Sig>& d) {
        if (!d) return 0;
        return LuaInterface::ReleaseLuaEntries(d);
    }
};

} // namespace LuaFramework
