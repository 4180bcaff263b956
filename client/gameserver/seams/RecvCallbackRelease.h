#pragma once
// LuaUtil.Dispose for the game connection's receive callback: replacing the
// callback through `onRecv`, or destroying the connection, lets go of the
// Lua function behind the old one. The Lua host lives above this layer and
// installs the real release when it registers the connection for Lua; the
// default releases nothing (a callback made in C++ holds no Lua function).
// Main thread only.

#include "client/gameserver/OnRecvDelegate.h"

#include <memory>

namespace Manager {

class IRecvCallbackRelease {
public:
    virtual ~IRecvCallbackRelease() = default;
    virtual void Dispose(const OnRecvDelegate& callback) = 0;
};

class RecvCallbackRelease {
public:
    static void Dispose(const OnRecvDelegate& callback);
    // Null goes back to the default, which releases nothing.
    static void Set(std::shared_ptr<IRecvCallbackRelease> release);
    static void Reset();
};

} // namespace Manager
