/*
 * Checks the developer server list in two halves. The first works on a list in memory: lookup, and
 * a display order that puts recently used names, stored as one string joined with ';', before the
 * rest. The second drives PrepareConf through a scripted loader: a loaded list is kept for later
 * callers, while a miss or an asset of another type is asked for again after a pause. The tests
 * step the frames by hand and so decide when a pause has run out.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/DevelopServersConf.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/SettingsAsset.h"

#include <functional>

namespace {

using ConfigTests::ConfigTest;
using Conf::DevelopServer;
using Conf::DevelopServersConf;
using KilnEngine::PlayerPrefs;

// Makes a new object on each call, so a test can tell by pointer which entry was found.
std::shared_ptr<DevelopServer> Server(const char* name, bool hidden = false) {
    auto server = std::make_shared<DevelopServer>();
    server->name = name;
    server->host = std::string(name) + ".example";
    server->port = 7000;
    server->dontShow = hidden;
    return server;
}

// An absent list and an empty one both give an empty vector, so a test that cares about the
// difference compares the optional itself. A server without a name appears as "?".
std::vector<std::string> Names(const std::optional<DevelopServersConf::ServerList>& list) {
    std::vector<std::string> names;
    if (list) {
        for (const auto& server : *list) names.push_back(server->name.value_or("?"));
    }
    return names;
}

class DevelopServersTest : public ConfigTest {
protected:
    DevelopServersTest() {
        // The hidden server stands between two visible ones, so a missing filter would show in the
        // middle of the order.
        conf.servers = DevelopServersConf::ServerList{Server("a"), Server("b"), Server("hidden", true), Server("c")};
    }
    DevelopServersConf conf;
};

TEST_F(DevelopServersTest, FindServerSkipsHiddenServers) {
    // Compares pointers: the result must be the list's own entry, not an equal copy.
    EXPECT_EQ(conf.FindServer("b"), (*conf.servers)[1]);
    EXPECT_EQ(conf.FindServer("hidden"), nullptr);
    EXPECT_EQ(conf.FindServer("nope"), nullptr);
    DevelopServersConf empty;
    EXPECT_EQ(empty.FindServer("a"), nullptr);
}

TEST_F(DevelopServersTest, RecentServersComeFirstWithoutDuplicatesOrHiddenOnes) {
    EXPECT_EQ(Names(conf.GetShowServers(false)), (std::vector<std::string>{"a", "b", "c"}));
    // Read from left to right: "c" is taken, "hidden" is dropped for its flag, "gone" matches no
    // server, the second "c" is already in, and "a" is taken. The rest of the list then adds "b",
    // which gives c, a, b.
    PlayerPrefs::SetString(DevelopServersConf::kRecentKey, "c;hidden;gone;c;a");
    EXPECT_EQ(Names(conf.GetShowServers(true)), (std::vector<std::string>{"c", "a", "b"}));
    // The stored names are still there but were not asked for, and the call before must not have
    // reordered the list itself.
    EXPECT_EQ(Names(conf.GetShowServers(false)), (std::vector<std::string>{"a", "b", "c"}));

    DevelopServersConf none;
    EXPECT_EQ(none.GetShowServers(true), std::nullopt);
    // An empty list gives the same nullopt as an absent one, so a caller has a single case to
    // handle.
    none.servers = DevelopServersConf::ServerList{};
    EXPECT_EQ(none.GetShowServers(false), std::nullopt);
    EXPECT_EQ(none.GetLastServerName(), std::nullopt);
}

TEST_F(DevelopServersTest, UpdateLastServerMovesItToTheFront) {
    // Nothing is stored yet, so the answer falls back to the first server of the list.
    EXPECT_EQ(conf.GetLastServerName(), "a");
    conf.UpdateLastServer("b");
    EXPECT_EQ(PlayerPrefs::GetString(DevelopServersConf::kRecentKey), "b");
    // Each call puts its name in front: "b", then "c;b", then "a;c;b". The second "c" first leaves
    // its old place and then goes to the front, so "c;a;b" still has three names.
    conf.UpdateLastServer("c");
    conf.UpdateLastServer("a");
    EXPECT_EQ(PlayerPrefs::GetString(DevelopServersConf::kRecentKey), "a;c;b");
    conf.UpdateLastServer("c");
    EXPECT_EQ(PlayerPrefs::GetString(DevelopServersConf::kRecentKey), "c;a;b");
    EXPECT_EQ(conf.GetLastServerName(), "c");
    EXPECT_EQ(Names(conf.GetShowServers(true)), (std::vector<std::string>{"c", "a", "b"}));
    // Saved to the preferences file.
    EXPECT_TRUE(std::filesystem::exists(PlayerPrefs::FilePath()));

    // Names that would break the list are refused.
    conf.UpdateLastServer("");
    // Stored as it is, "x;y" would be read back as two servers. A refused name must change neither
    // the recent list nor the last login.
    conf.UpdateLastServer("x;y");
    EXPECT_EQ(PlayerPrefs::GetString(DevelopServersConf::kRecentKey), "c;a;b");
    EXPECT_EQ(PlayerPrefs::GetString(DevelopServersConf::kLastLoginKey), "c");
}

// A loader whose answers the test scripts; it answers inside the call, the
// hardest case for a retry.
class ScriptedLoader : public Foundation::Seams::ISettingsAssetLoader {
public:
    // Callbacks run before this call returns, so a caller that asks again from inside its missing
    // callback would nest: depth would reach 2 and maxDepth would keep it. A maxDepth of 1 proves
    // that no request was made from within another.
    void LoadAssetAsync(const std::string& path, int32_t cacheLevel, FoundCallback onFound,
                        MissingCallback onMissing) override {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        requests.push_back({path, cacheLevel});
        // Without a script the request is only recorded and neither callback runs.
        if (answer) answer(onFound, onMissing, path);
        --depth;
    }
    std::function<void(FoundCallback&, MissingCallback&, const std::string&)> answer;
    std::vector<std::pair<std::string, int32_t>> requests;
    int depth = 0;
    int maxDepth = 0;
};

class PrepareConfTest : public ConfigTest {
protected:
    // The base constructor has already run its reset, which would otherwise take this loader out
    // of the seam again.
    PrepareConfTest() { Foundation::Seams::SettingsAssetLoader::Set(loader); }

    static KilnEngine::Ref<KilnEngine::Object> Asset(std::vector<const char*> names) {
        DevelopServersConf value;
        // Turns the absent list into an empty one, so that the arrow in the loop below has a value
        // to work on.
        value.servers.emplace();
        for (const char* name : names) value.servers->push_back(Server(name));
        return KilnEngine::Object::Create<KilnEngine::SettingsAsset<DevelopServersConf>>("Conf.DevelopServersConf",
                                                                                         std::move(value));
    }

    std::shared_ptr<ScriptedLoader> loader = std::make_shared<ScriptedLoader>();
    std::vector<std::shared_ptr<DevelopServersConf>> ready;
    System::Action<std::shared_ptr<DevelopServersConf>> Record() {
        // Holds a plain pointer to the fixture, so the callback may run only while the test is
        // alive.
        return [this](std::shared_ptr<DevelopServersConf> c) { ready.push_back(std::move(c)); };
    }
};

TEST_F(PrepareConfTest, LoadsOnceAsAResidentAssetThenAnswersAtOnce) {
    // Answers inside PrepareConf, so ready is filled on return and no frame has to be stepped.
    loader->answer = [](auto& found, auto&, const std::string&) { found(Asset({"one", "two"})); };
    DevelopServersConf::PrepareConf(Record());
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(Names(ready[0]->GetShowServers(false)), (std::vector<std::string>{"one", "two"}));
    ASSERT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(loader->requests[0].first, "Prefabs/module/develop/host/DevelopServers.asset");
    EXPECT_EQ(loader->requests[0].second, Foundation::Seams::kResidentCacheLevel);

    // Both calls are served from the loaded list, so the request count stays at one. The null
    // callback is accepted and adds nothing to ready.
    DevelopServersConf::PrepareConf(Record());
    DevelopServersConf::PrepareConf(nullptr);
    EXPECT_EQ(loader->requests.size(), 1u);
    ASSERT_EQ(ready.size(), 2u);
    // Callers share one object, so a change made through one pointer is seen through the others.
    EXPECT_EQ(ready[1], ready[0]);
    EXPECT_EQ(DevelopServersConf::Loaded(), ready[0]);
}

TEST_F(PrepareConfTest, AMissingAssetIsRetriedAfterAPauseNotOnTheSameStack) {
    // The script tests the old value of misses: 3, 2 and 1 give a miss and 0 gives the list, so
    // four requests are needed in all.
    int misses = 3;
    loader->answer = [&misses](auto& found, auto& missing, const std::string& path) {
        if (misses-- > 0) {
            missing(path);
        } else {
            found(Asset({"late"}));
        }
    };
    DevelopServersConf::PrepareConf(Record());
    EXPECT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(loader->maxDepth, 1);
    // Within the pause nothing is asked again.
    frames.StepSeconds(DevelopServersConf::kRetryPauseSeconds * 0.5);
    EXPECT_EQ(loader->requests.size(), 1u);
    // Together with the half pause above this makes 4.5 pauses, enough for three retries about one
    // pause apart.
    frames.StepSeconds(DevelopServersConf::kRetryPauseSeconds * 4);
    EXPECT_EQ(loader->requests.size(), 4u);
    EXPECT_EQ(loader->maxDepth, 1);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(Names(ready[0]->GetShowServers(false)), std::vector<std::string>{"late"});
    // Once the list has arrived, no retry may be left waiting: three more pauses add no request.
    frames.StepSeconds(DevelopServersConf::kRetryPauseSeconds * 3);
    EXPECT_EQ(loader->requests.size(), 4u);
    // Three misses give a single warning, so a long wait does not fill the log.
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Warning, "DevelopServers.asset"), 1u);
}

TEST_F(PrepareConfTest, AnAssetOfAnotherTypeCountsAsMissing) {
    int calls = 0;
    // A request carries only a path and a cache level, so the loader cannot know the wanted type.
    // It reports the text asset as found, and PrepareConf has to check the type itself.
    loader->answer = [&calls](auto& found, auto&, const std::string&) {
        if (calls++ == 0) {
            found(KilnEngine::Object::Create<KilnEngine::TextAsset>("not a list"));
        } else {
            found(Asset({"ok"}));
        }
    };
    DevelopServersConf::PrepareConf(Record());
    EXPECT_TRUE(ready.empty());
    frames.StepSeconds(DevelopServersConf::kRetryPauseSeconds * 1.5);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(Names(ready[0]->GetShowServers(false)), std::vector<std::string>{"ok"});
}

TEST_F(PrepareConfTest, RetriesRunWhileTheGameIsPaused) {
    loader->answer = [](auto&, auto& missing, const std::string& path) { missing(path); };
    // At scale 0 game time stands still, so a pause measured in it would not end; the retries have
    // to count unscaled time.
    KilnEngine::Time::set_timeScale(0.0f);
    DevelopServersConf::PrepareConf(Record());
    frames.StepSeconds(DevelopServersConf::kRetryPauseSeconds * 2.5);
    // One request at once and one after each of the two full pauses make three.
    EXPECT_GE(loader->requests.size(), 3u);
    EXPECT_EQ(loader->maxDepth, 1);
}

TEST_F(PrepareConfTest, ABundleThatFailedForGoodNeverCallsBack) {
    // The loader has no script here, so it stays silent. Silence is not a miss: five seconds later
    // there is still one request and no callback.
    DevelopServersConf::PrepareConf(Record());
    frames.StepSeconds(5);
    EXPECT_TRUE(ready.empty());
    EXPECT_EQ(loader->requests.size(), 1u);
}

TEST_F(PrepareConfTest, TheListReadsFromItsSettingsJson) {
    const auto conf = System::Json::Parse<DevelopServersConf>(
        R"({"servers":[{"name":"dev","host":"10.0.0.2","port":9100,"websocket":null,"regionId":3,"dontShow":true}]})");
    ASSERT_EQ(conf.servers->size(), 1u);
    // Taken straight from the list, because FindServer would skip a server with dontShow set.
    const auto& server = *(*conf.servers)[0];
    EXPECT_EQ(server.host, "10.0.0.2");
    EXPECT_EQ(server.port, 9100);
    EXPECT_EQ(server.websocket, std::nullopt);
    EXPECT_EQ(server.regionId, 3);
    EXPECT_TRUE(server.dontShow);
}

} // namespace
