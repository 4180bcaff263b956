#pragma once
// Stand-in for the game server connection (Manager.NetworkManager) until it
// is built: the hand-over makes it under the manager's name so the launcher's
// order of managers stands. It only says that it is a stand-in.

#include "kiln/engine/MonoBehaviour.h"

namespace Launch::Standins {

class NetworkManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.NetworkManager";
    static constexpr const char* kAwakeLog =
        "NetworkManager.Awake> stand-in: the game server connection is not built yet";

    void Awake() override;
};

} // namespace Launch::Standins
