#pragma once
// DebugInfoShower.NetMgr: the debug information overlay reads the game
// connection's heartbeat figures, and the connection stores itself there
// when it wakes. The overlay comes with a later step (it loads its prefab
// through the asset manager); until it installs itself here the call goes
// nowhere. The overlay holds the manager by handle, so a destroyed manager
// reads as null. Main thread only.

#include "kiln/engine/Ref.h"

#include <memory>

namespace Manager {

class NetworkManager;

class IDebugInfoShowerNetMgr {
public:
    virtual ~IDebugInfoShowerNetMgr() = default;
    virtual void SetNetMgr(KilnEngine::Ref<NetworkManager> netMgr) = 0;
};

class DebugInfoShowerNetMgr {
public:
    static void SetNetMgr(KilnEngine::Ref<NetworkManager> netMgr);
    // Null goes back to the default, which keeps nothing.
    static void Set(std::shared_ptr<IDebugInfoShowerNetMgr> display);
    static void Reset();
};

} // namespace Manager
