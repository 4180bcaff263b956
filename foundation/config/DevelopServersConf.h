#pragma once
// Conf::DevelopServersConf: the development server list, a settings asset
// packaged at "Prefabs/module/develop/host/DevelopServers.asset", and the
// recent-server list the Lua game keeps in the player preferences
// ("devserver_recent": names separated by ';', most recent first, no length
// limit; "devserver_lastlogin": the last server used).
//
// PrepareConf loads the asset once through the asset manager (cache level
// Resident) and keeps it. When the bundle holds no such asset it tries
// again after a pause (kRetryPauseSeconds of real time), never on the
// caller's stack, so a loader that answers at once can't recurse without end.
// Visible to the Lua game, its only user. Main thread only.

#include "foundation/config/DevelopServer.h"
#include "foundation/config/SharedRecordJson.h"
#include "kiln/base/Delegate.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Conf {

class DevelopServersConf {
public:
    using ServerList = std::vector<std::shared_ptr<DevelopServer>>;

    static constexpr const char* TypeName = "Conf.DevelopServersConf";
    static constexpr const char* kAssetPath = "Prefabs/module/develop/host/DevelopServers.asset";
    static constexpr const char* kRecentKey = "devserver_recent";
    static constexpr const char* kLastLoginKey = "devserver_lastlogin";
    static constexpr char kRecentSeparator = ';';
    static constexpr float kRetryPauseSeconds = 1.0f;

    std::optional<ServerList> servers;

    // Calls onConfReady (when set) with the list: at once when it is loaded,
    // else once the asset has arrived.
    static void PrepareConf(System::Action<std::shared_ptr<DevelopServersConf>> onConfReady);

    // The first shown server of that name, else null.
    std::shared_ptr<DevelopServer> FindServer(std::string_view serverName) const;
    // Null for a missing or empty list; else the shown servers in list order,
    // with recentOnTop the recent ones first (unknown names skipped), none twice.
    std::optional<ServerList> GetShowServers(bool recentOnTop) const;
    // Null for a missing or empty list; else the last server used, by
    // default the first server's name.
    std::optional<std::string> GetLastServerName() const;
    // Remembers the server as the last one and moves it to the front of the
    // recent list, then saves the preferences. An empty name, or one with the
    // list separator in it, is ignored (it would corrupt the list).
    void UpdateLastServer(std::string_view serverName);

    // The loaded list, null until PrepareConf got it.
    static std::shared_ptr<DevelopServersConf> Loaded() { return _conf; }
    // Forgets the loaded list (tests).
    static void ResetForTests();

private:
    static void OnAssetFound(const KilnEngine::Ref<KilnEngine::Object>& asset,
                             const System::Action<std::shared_ptr<DevelopServersConf>>& onConfReady);
    static void RetryLater(System::Action<std::shared_ptr<DevelopServersConf>> onConfReady);
    static bool IsShown(const std::shared_ptr<DevelopServer>& server) { return server && !server->dontShow; }

    static inline std::shared_ptr<DevelopServersConf> _conf;
    static inline bool s_MissingReported = false;
};

} // namespace Conf

KILN_JSON_SCHEMA(Conf::DevelopServersConf, KeepDefault, Field("servers", &Conf::DevelopServersConf::servers));
