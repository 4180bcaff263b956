// The ad service's groups over the fake hosts: configuration, preload
// counts, load loops and retries, shows and their waits, listeners.

#include "sdk/inprocess/ad/AdFixture.h"

#include <map>
#include <vector>

namespace {

using namespace AdTestSupport;
using Text = std::optional<std::string>;
using Counts = std::optional<std::map<std::string, int32_t>>;

// Adds nothing to AdFixture: each test starts its own run, so placements and scripts can differ.
class AdService : public AdFixture {};

TEST_F(AdService, ConfigurationGroupsAndSkippedPlatforms) {
    StartRun(Json{{"other", 1}});
    EXPECT_TRUE(service->placementList().empty()) << "no \"placement\" member: no placements";
    EXPECT_EQ(Start(service->Show())->code, 903002) << "nothing ready and nothing loading";

    manager.reset();
    StartPlacements({PlacementOf("A", "WeChat"), PlacementOf("B", "douyin", "Boss"), PlacementOf("S", "WECHAT", "SharedGroup"),
                     PlacementOf("X", "Nowhere", "boss"), PlacementOf("Y", "Huawei")});
    const auto ids = [](const std::vector<Ad::Placement>& list) {
        std::vector<std::string> out;
        for (const auto& p : list) out.push_back(p.PlacementId);
        return out;
    };
    // A SharedGroup placement joins each group asked for, even "empty", which no placement names.
    // Platform names match in any case, so "WECHAT" and "douyin" find their managers.
    EXPECT_EQ(ids(Group("nogroup")->realAdArray()), (std::vector<std::string>{"A", "S"})) << "no group is \"nogroup\"";
    EXPECT_EQ(ids(Group("BOSS")->realAdArray()), (std::vector<std::string>{"B", "S"})) << "unknown platforms are skipped";
    // Compares pointers: both spellings must reach one instance, or its loads and counts would be
    // split.
    EXPECT_EQ(Group("boss"), Group("Boss"));
    EXPECT_EQ(ids(Group("empty")->realAdArray()), std::vector<std::string>{"S"});
    EXPECT_TRUE(Logged("AdInnerService no ad manager for platform Nowhere, placement X of group boss is skipped")) << LogText();
    EXPECT_TRUE(Logged("AdInnerService no ad manager for platform Huawei, placement Y of group nogroup is skipped"));

    // "NoGroup", "nogroup" and an absent group all address the default group.
    for (const Text& group : {Text("NoGroup"), Text("nogroup"), Text()}) {
        Services::AdConfig config;
        config.Group = group;
        // The first Load starts one ad, which already meets the next two requests for one. Three
        // separate groups would leave only one of those loads visible here, but a default group
        // that ignored earlier loads would count more than 1.
        config.MaxShowCount = 1;
        service->Load(config);
    }
    EXPECT_EQ(Group()->loadingRealAdCount(), 1);
    // These calls throw directly, so there is no awaitable to inspect.
    EXPECT_THROW(service->SetEvent(std::string("x"), std::nullopt), System::NotImplementedException);
    EXPECT_THROW(service->ShowAdTimeoutTipEnable(3), System::NotImplementedException);
    EXPECT_THROW(service->RegisterConsentListener(nullptr), System::NotImplementedException);
}

// A preload tops the group up to the requested number, counting ads that are loading as well as
// loaded, and starts at most two loads. A request for 5 thus starts 2, and repeating it starts
// none.
TEST_F(AdService, PreloadCounts) {
    StartPlacements({PlacementOf("P0", "WeChat"), PlacementOf("P1", "WeChat")});
    wechat->LoadNever("P0");
    wechat->LoadNever("P1");
    service->StartPreload(5, false);
    EXPECT_EQ(Group()->loadingRealAdCount(), 2) << "at most two";
    service->StartPreload(5, false);
    EXPECT_EQ(wechat->Count("load:P0") + wechat->Count("load:P1"), 2) << "none more while both load";

    manager.reset();
    StartPlacements({PlacementOf("R", "WeChat")});
    wechat->LoadReady("R");
    service->StartPreload(1, false);
    Seconds(0.2);
    ASSERT_EQ(Group()->loadedRealAdRefs().size(), 1u);
    // The ready ad already covers a request for 1; zero and negative counts must start nothing
    // either.
    for (int count : {1, 0, -3}) service->StartPreload(count, false);
    EXPECT_EQ(Group()->loadingRealAdCount(), 0);
    EXPECT_EQ(wechat->Count("load:R"), 1);
}

// Each loop starts at its own index and moves one placement on after a failure: loop 0 tries P0,
// P1, P2 and loop 1 tries P1, P2, P0. Between attempts a loop waits 20 s.
TEST_F(AdService, LoadLoopsCycleThePlacementsTwentySecondsApartThenStartOver) {
    StartPlacements({PlacementOf("P0", "WeChat"), PlacementOf("P1", "WeChat"), PlacementOf("P2", "WeChat")});
    for (const char* unit : {"P0", "P1", "P2"}) wechat->LoadError(unit, 1004, "no fill");
    service->StartPreload(2, false);
    Seconds(0.2);
    EXPECT_EQ(wechat->Calls(), (std::vector<std::string>{"create:rewarded:P0", "load:P0", "create:rewarded:P1", "load:P1"}));
    EXPECT_EQ(Group()->loadingRealAdCount(), 0) << "a waiting loop does not count as loading";
    // This ends 19.7 s after the start, just before the waits run out; the next half second passes
    // 20 s.
    Seconds(19.5);
    EXPECT_EQ(wechat->Count("load:P2"), 0);
    Seconds(0.5);
    // One of the two loads of P1 is loop 1's first attempt, the other is loop 0's second.
    EXPECT_EQ(wechat->Count("load:P1"), 2) << "loop 0 moved on to P1";
    EXPECT_EQ(wechat->Count("load:P2"), 1) << "loop 1 moved on to P2";


    // One loop alone: 30 attempts over the placements in order, then a fresh preload starts over at P0.
    wechat = std::make_shared<FakeMiniGameAds>(); // unscripted: every load fails
    MiniGameAds::Set(AdHost::WeChat, wechat);
    StartPlacements({PlacementOf("P0", "WeChat"), PlacementOf("P1", "WeChat"), PlacementOf("P2", "WeChat")});
    service->StartPreload(1, false);
    double waited = 0;
    // The error count rises only when a loop has used up its attempts, not on each failed load.
    // The bound of 700 s ends the test if that never happens.
    while (Group()->loadErrorCount() == 0 && waited < 700) {
        Seconds(1.0);
        waited += 1.0;
    }
    EXPECT_EQ(Group()->loadErrorCount(), 1);
    EXPECT_GE(waited, 29 * 20.0) << "29 waits of 20 s between the 30 attempts";
    std::vector<std::string> units;
    for (const std::string& call : wechat->Calls()) {
        if (call.rfind("load:", 0) == 0) units.push_back(call.substr(5));
    }
    ASSERT_EQ(units.size(), 31u) << "30 attempts and the fresh preload's first";
    // Index 30 is the fresh preload's P0. It fits the i % 3 pattern because 30 is a multiple of
    // the three placements; with four, the formula would expect P2 there.
    for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i], "P" + std::to_string(i % 3)) << i;
}

TEST_F(AdService, ShowPlaysTheEarliestPlacementAndRefills) {
    StartPlacements({PlacementOf("P0", "WeChat"), PlacementOf("P1", "Douyin")});
    wechat->LoadReady("P0", 2.0);
    douyin->LoadReady("P1", 0.5);
    wechat->ShowWatched("P0");
    service->StartPreload(2, false);
    Seconds(2.2);
    const auto ready = Group()->loadedRealAdRefs();
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].placement, "P1") << "ready first";
    EXPECT_EQ(Group()->GetFirstRealAd()->placement, "P0");

    auto shown = Start(service->Show());
    // The refusal is immediate although P1 is loaded, so a ready ad does not allow a second show
    // in the same group.
    EXPECT_EQ(Start(service->Show())->code, 903002) << "a second show while one plays";
    Seconds(0.2);
    ASSERT_TRUE(shown->done);
    ASSERT_FALSE(shown->error) << shown->code;
    // A finished show yields the name of the platform that played; the two stars unwrap the
    // outcome's value and then the optional text.
    EXPECT_EQ(**shown->value, "WeChat");
    EXPECT_EQ(wechat->Count("show:P0"), 1);
    EXPECT_EQ(Group()->playSuccessCount(), 1);
    // Topped up to the request less the shows: the Douyin ad left is enough.
    EXPECT_EQ(Group()->loadingRealAdCount(), 0);
    ASSERT_EQ(Group()->loadedRealAdRefs().size(), 1u);
    EXPECT_EQ(Group()->loadedRealAdRefs()[0].placement, "P1");
}

// A show that finds an ad still loading polls for it instead of failing. The ad arrives at 3.0 s,
// so the show is pending at 2.9 s and finished by 3.5 s, which leaves room for one more step and
// the playback.
TEST_F(AdService, ShowWaitsForALoadingAdInTwoHundredMillisecondSteps) {
    StartPlacements({PlacementOf("P0", "WeChat")});
    wechat->LoadReady("P0", 3.0);
    wechat->ShowWatched("P0");
    service->StartPreload(1, false);
    auto shown = Start(service->Show());
    Seconds(2.9);
    EXPECT_FALSE(shown->done);
    Seconds(0.6);
    ASSERT_TRUE(shown->done);
    EXPECT_FALSE(shown->error) << shown->code;

    manager.reset();
    StartPlacements({PlacementOf("Q", "WeChat")});
    wechat->LoadNever("Q");
    service->StartPreload(1, false);
    auto starved = Start(service->Show());
    Seconds(9.8);
    EXPECT_FALSE(starved->done);
    // The wait counts its steps, so frame granularity only stretches it.
    Seconds(6.0);
    ASSERT_TRUE(starved->done);
    // A wait that runs out gives the same code as a show with nothing loading; here it ends
    // between 9.8 and 15.8 s.
    EXPECT_EQ(starved->code, 903002);
}

// The refill target is the request less the successful shows. After the first show it is 3 - 1 = 2
// with one ad left, so one load starts; after the second it is 1 and after the third 0, both
// already met.
TEST_F(AdService, ThreeShowsAfterAPreloadOfThreeStartNoFurtherLoad) {
    StartPlacements({PlacementOf("P0", "WeChat")});
    wechat->LoadReady("P0");
    wechat->ShowWatched("P0");
    service->StartPreload(3, false);
    for (int show = 1; show <= 3; ++show) {
        SCOPED_TRACE(show);
        Seconds(0.3);
        auto shown = Start(service->Show());
        Seconds(0.3);
        ASSERT_TRUE(shown->done);
        ASSERT_FALSE(shown->error) << shown->code;
    }
    EXPECT_EQ(Group()->loadingRealAdCount(), 0);
    EXPECT_EQ(wechat->Count("load:P0"), 3) << "two, then one after the first show";
}

// The manager's 903005 reaches the caller unchanged. A failed show does not count as played, so
// the target stays at 1 and a replacement is loaded.
TEST_F(AdService, AFailedShowRemovesTheAdAndPassesTheErrorOn) {
    StartPlacements({PlacementOf("P0", "Douyin")});
    douyin->LoadReady("P0");
    douyin->ShowClosedEarly("P0");
    service->StartPreload(1, false);
    Seconds(0.2);
    auto shown = Start(service->Show());
    Seconds(0.2);
    ASSERT_TRUE(shown->done);
    EXPECT_EQ(shown->code, 903005);
    EXPECT_EQ(Group()->showingCount(), 0);
    EXPECT_EQ(Group()->playSuccessCount(), 0);
    // The sum is checked because the replacement may be loading or already loaded by now.
    EXPECT_EQ(Group()->loadedRealAdRefs().size() + Group()->loadingRealAdCount(), 1u) << "reloaded";
}

TEST_F(AdService, ADroppedShowAwaitableGivesItsShowBack) {
    StartPlacements({PlacementOf("P0", "WeChat")});
    wechat->LoadReady("P0");
    wechat->ShowWatched("P0");
    service->StartPreload(1, false);
    Seconds(0.2);
    // The returned awaitable is a temporary that dies at the end of this statement, and the group
    // must then stop counting its show. Otherwise the next Show would be refused as a second one.
    service->Show(); // never awaited
    EXPECT_EQ(Group()->showingCount(), 0);
    auto shown = Start(service->Show());
    Seconds(0.2);
    ASSERT_TRUE(shown->done);
    EXPECT_FALSE(shown->error) << shown->code;

    // Awaiting one show twice plays it once.
    service->StartPreload(1, false);
    Seconds(0.2);
    auto twice = service->Show();
    auto first = Start(twice);
    auto second = Start(twice);
    Seconds(0.2);
    EXPECT_FALSE(first->error);
    // The second await is refused without disturbing the first, and the showing count still
    // returns to 0.
    EXPECT_EQ(second->code, 903002);
    EXPECT_EQ(Group()->showingCount(), 0);
}

// A group holds one status listener, and registering another replaces it. The listener gets the
// number of ready ads for each platform, once on registration and again when an ad becomes ready.
TEST_F(AdService, StatusListenersOldCancelAndAListenerThatShows) {
    StartPlacements({PlacementOf("P0", "WeChat"), PlacementOf("P1", "Douyin")});
    std::vector<std::map<std::string, int32_t>> first;
    std::vector<std::map<std::string, int32_t>> second;
    auto cancelFirst = service->RegisterStatusListener([&](const Counts& counts) { first.push_back(counts.value_or(std::map<std::string, int32_t>{})); });
    ASSERT_EQ(first.size(), 1u) << "called at once";
    EXPECT_TRUE(first[0].empty());
    auto cancelSecond = service->RegisterStatusListener([&](const Counts& counts) { second.push_back(*counts); });
    cancelFirst(); // an old cancel leaves the new listener
    wechat->LoadReady("P0");
    douyin->LoadReady("P1", 0.5);
    service->StartPreload(2, false);
    Seconds(0.7);
    // The three calls are the one on registration, the WeChat ad, and the Douyin ad at 0.5 s.
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1], (std::map<std::string, int32_t>{{"WeChat", 1}}));
    EXPECT_EQ(second[2], (std::map<std::string, int32_t>{{"WeChat", 1}, {"Douyin", 1}}));
    EXPECT_EQ(first.size(), 1u);
    cancelSecond();

    // A listener may call back into its group.
    manager.reset();
    StartPlacements({PlacementOf("S", "WeChat")});
    wechat->LoadReady("S");
    wechat->ShowWatched("S");
    std::shared_ptr<Outcome<Text>> fromListener;
    service->RegisterStatusListener([&](const Counts& counts) {
        // The call on registration carries no WeChat count, so the show starts only once the ad is
        // ready, from inside the group's own notification. The null check keeps later
        // notifications from starting another.
        if (!fromListener && counts && counts->count("WeChat")) fromListener = Start(service->Show());
    });
    service->StartPreload(1, false);
    Seconds(0.4);
    ASSERT_NE(fromListener, nullptr);
    ASSERT_TRUE(fromListener->done);
    EXPECT_FALSE(fromListener->error) << fromListener->code;
}

TEST_F(AdService, TheStaleSweepReplacesAdsNoLongerReady) {
    StartPlacements({PlacementOf("I", "Douyin", nullptr, "interstitial")});
    douyin->LoadReady("I");
    service->StartPreload(1, false);
    Seconds(0.2);
    ASSERT_EQ(Group()->loadedRealAdRefs().size(), 1u);
    EXPECT_TRUE(Group()->checkStarted());
    EXPECT_EQ(douyin->Count("load:I"), 1);
    Seconds(900.0);
    // Exactly two loads mean that a single sweep took place in the 900 s; another would have
    // reloaded the ad again.
    EXPECT_EQ(douyin->Count("load:I"), 2) << "an interstitial never reports ready: swept and reloaded";
    EXPECT_EQ(Group()->loadedRealAdRefs().size(), 1u);
}

// Follows one ad from preload to the end of its show, with the group written as "Reward", "reward"
// and "REWARD" to show that each entry point ignores case.
TEST_F(AdService, ADouyinAdPreloadedAndShown) {
    StartPlacements({PlacementOf("dy-unit", "Douyin", "Reward")});
    douyin->LoadReady("dy-unit", 1.5);
    douyin->ShowWatched("dy-unit", 15.0);
    service->PreloadGroup(1, false, std::string("reward"));
    Seconds(1.7);
    const auto ready = service->GetInstance(std::string("reward"))->loadedRealAdRefs();
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].refStr, "dy-unit_reward");
    auto shown = Start(service->ShowGroup(std::string("REWARD")));
    // The ad plays for 15 s, so the show is still pending at 14.8 s and done by 15.2 s.
    Seconds(14.8);
    EXPECT_FALSE(shown->done);
    Seconds(0.4);
    ASSERT_TRUE(shown->done);
    ASSERT_FALSE(shown->error) << shown->code;
    EXPECT_EQ(**shown->value, "Douyin");
    // The exact list also rules out a reload after the show: the request for 1 less one show
    // leaves nothing to load.
    EXPECT_EQ(douyin->Calls(), (std::vector<std::string>{"create:rewarded:dy-unit", "load:dy-unit", "show:dy-unit"}));
}

} // namespace
