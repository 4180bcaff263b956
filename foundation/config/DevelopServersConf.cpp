/*
 * Loads the development server list once and answers queries on it, joined with the recent names
 * kept in the player preferences. PrepareConf leads to OnAssetFound or RetryLater, and RetryLater
 * comes back to PrepareConf through a timer until the shared _conf is filled. The queries match
 * preference names against the loaded list, while UpdateLastServer writes only the preferences.
 */
#include "foundation/config/DevelopServersConf.h"

#include "foundation/config/seams/SettingsAssetLoader.h"
#include "foundation/saving/GamePlayerPrefs.h"
#include "foundation/timing/Timer.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/SettingsAsset.h"

#include <algorithm>

namespace Conf {

namespace {

using ReadyCallback = System::Action<std::shared_ptr<DevelopServersConf>>;

Saving::GamePlayerPrefs& Prefs() {
    return *Saving::GamePlayerPrefs::Instance();
}

} // namespace

void DevelopServersConf::PrepareConf(ReadyCallback onConfReady) {
    if (_conf) {
        if (onConfReady) onConfReady(_conf);
        return;
    }
    // Both callbacks keep their own copy of onConfReady, because the answer may come after this
    // call has returned.
    Foundation::Seams::SettingsAssetLoader::LoadAssetAsync(
        kAssetPath, Foundation::Seams::kResidentCacheLevel,
        [onConfReady](KilnEngine::Ref<KilnEngine::Object> asset) { OnAssetFound(asset, onConfReady); },
        [onConfReady](const std::string&) { RetryLater(onConfReady); });
}

void DevelopServersConf::OnAssetFound(const KilnEngine::Ref<KilnEngine::Object>& asset,
                                      const ReadyCallback& onConfReady) {
    auto settings = asset.Cast<KilnEngine::SettingsAsset<DevelopServersConf>>();
    if (!settings) {
        // Not the list after all: the same as a bundle without it.
        RetryLater(onConfReady);
        return;
    }
    // An earlier request may have stored it already; keep the first so callers share one list.
    if (!_conf) _conf = std::make_shared<DevelopServersConf>(settings->value());
    if (onConfReady) onConfReady(_conf);
}

// Each waiting request runs its own retries. If another one has stored the list meanwhile, the
// next try answers from _conf without loading.
void DevelopServersConf::RetryLater(ReadyCallback onConfReady) {
    // Once: the retries go on every pause until the asset arrives.
    if (!s_MissingReported) {
        s_MissingReported = true;
        KilnEngine::Debug::LogWarning(std::string("DevelopServersConf.PrepareConf: no asset at ") + kAssetPath +
                                      ", trying again until it arrives");
    }
    // Real time, so a paused game still gets its list.
    Timing::Timer::New([onConfReady] { PrepareConf(onConfReady); }, kRetryPauseSeconds, 0, true)->Start();
}

std::shared_ptr<DevelopServer> DevelopServersConf::FindServer(std::string_view serverName) const {
    if (!servers) return nullptr;
    for (const auto& server : *servers) {
        // A server without a name never matches, not even an empty search text.
        if (IsShown(server) && server->name && *server->name == serverName) return server;
    }
    return nullptr;
}

// With servers A, B, C all shown and "C;A" stored as recent, recentOnTop gives C, A, B.
std::optional<DevelopServersConf::ServerList> DevelopServersConf::GetShowServers(bool recentOnTop) const {
    if (!servers || servers->empty()) return std::nullopt;
    ServerList shown;
    auto add = [&shown](const std::shared_ptr<DevelopServer>& server) {
        // Compares pointers, not names, so two entries that share a name both stay. It works
        // because FindServer returns the list's own pointers.
        if (std::find(shown.begin(), shown.end(), server) == shown.end()) shown.push_back(server);
    };
    if (recentOnTop) {
        const std::string recent = Prefs().GetString(kRecentKey, std::string()).value_or(std::string());
        for (const std::string& name : System::StringUtil::Split(recent, kRecentSeparator)) {
            if (auto server = FindServer(name)) add(server);
        }
    }
    for (const auto& server : *servers) {
        if (IsShown(server)) add(server);
    }
    // Empty, not null, when every server is hidden.
    return shown;
}

std::optional<std::string> DevelopServersConf::GetLastServerName() const {
    if (!servers || servers->empty()) return std::nullopt;
    // The first entry counts even when hidden, and a null entry leaves no default.
    const std::shared_ptr<DevelopServer>& first = servers->front();
    return Prefs().GetString(kLastLoginKey, first ? first->name : std::nullopt);
}

void DevelopServersConf::UpdateLastServer(std::string_view serverName) {
    // A name such as "a;b" would be read back as two servers.
    if (serverName.empty() || serverName.find(kRecentSeparator) != std::string_view::npos) {
        KilnEngine::Debug::LogWarning("DevelopServersConf.UpdateLastServer: ignored the server name \"" +
                                      std::string(serverName) + "\"");
        return;
    }
    const std::string name(serverName);
    Prefs().SetString(kLastLoginKey, name);
    const std::string recent = Prefs().GetString(kRecentKey, std::string()).value_or(std::string());
    std::vector<std::string> names;
    // With nothing stored, the new name stands alone, without a separator.
    if (!recent.empty()) {
        names = System::StringUtil::Split(recent, kRecentSeparator);
        // Taking out the earlier mention keeps a name from appearing twice: "A;B;C" with B becomes
        // "B;A;C".
        auto earlier = std::find(names.begin(), names.end(), name);
        if (earlier != names.end()) names.erase(earlier);
    }
    names.insert(names.begin(), name);
    Prefs().SetString(kRecentKey, System::StringUtil::Join(std::string(1, kRecentSeparator), names));
    // Saved once, after both keys are set.
    Prefs().Save();
}

void DevelopServersConf::ResetForTests() {
    _conf.reset();
    s_MissingReported = false;
}

} // namespace Conf
