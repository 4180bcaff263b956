// The Douyin and WeChat ad managers over the fake hosts: references, loads,
// shows and the Douyin watchdogs.

#include "sdk/inprocess/ad/AdFixture.h"

namespace {

using namespace AdTestSupport;
using Brenn::Base::Boxed::CrossVoid;
using Text = std::optional<std::string>;
using LoadResult = std::optional<Services::AdLoadResult>;

class AdManagers : public AdFixture {
protected:
    void SetUp() override {
        AdFixture::SetUp();
        // The managers are called directly here, so the service gets an empty placement list and
        // starts no loads of its own.
        StartPlacements({});
        douyinAds = std::dynamic_pointer_cast<Ad::DouyinAdImpl>(Svmgr::NativeServiceManager::GetService<Services::IAdManagerService>(
            Services::Types::ServiceType::AdManagerService, Services::Types::ImplType::Douyin));
        wechatAds = std::dynamic_pointer_cast<Ad::WechatAdImpl>(Svmgr::NativeServiceManager::GetService<Services::IAdManagerService>(
            Services::Types::ServiceType::AdManagerService, Services::Types::ImplType::WeChat));
        ASSERT_NE(douyinAds, nullptr);
        ASSERT_NE(wechatAds, nullptr);
    }
    std::shared_ptr<Ad::DouyinAdImpl> douyinAds;
    std::shared_ptr<Ad::WechatAdImpl> wechatAds;
};

// A reference is the placement in lower case, the type, and in some cases a number. Douyin numbers
// interstitials only, while WeChat numbers every reference from one counter shared by placements
// and types, so P2's first one ends in 3.
TEST_F(AdManagers, References) {
    EXPECT_EQ(douyinAds->Create(std::string("P1")), "p1_reward");
    EXPECT_EQ(douyinAds->Create(std::string("P1")), "p1_reward") << "rewarded ads of a placement share one reference";
    EXPECT_EQ(douyinAds->CreateWithType(std::string("P1"), std::string("INTERSTITIAL")), "p1_interstitial_1");
    EXPECT_EQ(douyinAds->CreateWithType(std::string("P1"), std::string("Interstitial")), "p1_interstitial_2");
    EXPECT_EQ(douyinAds->CreateWithType(std::string("P1"), std::string("")), "p1_reward");
    EXPECT_EQ(wechatAds->Create(std::string("P1")), "p1_reward_1");
    EXPECT_EQ(wechatAds->Create(std::string("P1")), "p1_reward_2");
    EXPECT_EQ(wechatAds->CreateWithType(std::string("P2"), std::string("Interstitial")), "p2_interstitial_3");

    // The type is the part after the first underscore. Where that part is absent or empty, as in
    // "p1" and "p1__x", the answer is the upper-case default "REWARD".
    const std::pair<const char*, const char*> types[] = {
        {"p1_reward", "reward"}, {"p1_interstitial_4", "interstitial"}, {"p1", "REWARD"}, {"p1__x", "REWARD"}};
    for (const auto& [reference, type] : types) EXPECT_EQ(Ad::DouyinAdImpl::GetTypeByRef(reference), type) << reference;

    // An absent and an empty reference are treated alike. Load reports this as an error code,
    // unlike a failed host load, which completes with a result whose Flag is false.
    for (const Text& empty : {Text(), Text("")}) {
        EXPECT_EQ(Start(douyinAds->Load(empty, 30))->code, 903001);
        EXPECT_EQ(Start(douyinAds->Show(empty))->code, 903001);
    }
    EXPECT_FALSE(douyinAds->GetStatus(std::nullopt));
}

TEST_F(AdManagers, DouyinLoadsOfOneReferenceWaitTogetherAndShowOnce) {
    douyin->LoadReady("P1", 1.0);
    douyin->ShowWatched("P1");
    const Text reference = douyinAds->Create(std::string("P1"));
    // The second Load joins the first one's wait instead of asking the host again, so the single
    // answer at 1.0 s completes both.
    auto first = Start(douyinAds->Load(reference, 30));
    auto second = Start(douyinAds->Load(reference, 30));
    EXPECT_EQ(douyinAds->LoadWaiterCount(*reference), 2u);
    Seconds(1.2);
    ASSERT_TRUE(first->done && second->done);
    EXPECT_TRUE(first->value.value()->Flag);
    EXPECT_TRUE(second->value.value()->Flag);
    EXPECT_EQ(douyin->Count("load:P1"), 1) << "one host load served both";
    EXPECT_TRUE(douyinAds->GetStatus(reference));

    auto shown = Start(douyinAds->Show(reference));
    // No frame has run since Start, so the ready state is given up when the show begins, not when
    // the host reports its end.
    EXPECT_FALSE(douyinAds->GetStatus(reference)) << "spent by the show";
    Seconds(0.2);
    ASSERT_TRUE(shown->done);
    EXPECT_FALSE(shown->error);
    EXPECT_FALSE(douyinAds->HasShowWaiter());

    // Interstitials never report ready.
    douyin->LoadReady("P2");
    const Text interstitial = douyinAds->CreateWithType(std::string("P2"), std::string("interstitial"));
    auto loaded = Start(douyinAds->Load(interstitial, 30));
    Seconds(0.2);
    ASSERT_TRUE(loaded->done);
    EXPECT_TRUE(loaded->value.value()->Flag);
    // A true Flag from Load is therefore no promise that GetStatus is true; for interstitials only
    // the load result tells that the ad arrived.
    EXPECT_FALSE(douyinAds->GetStatus(interstitial));
    EXPECT_EQ(douyin->Calls()[0], "create:rewarded:P1");
    EXPECT_EQ(douyin->Count("create:interstitial:P2"), 1);

    // A failed interstitial's host object goes at once: each attempt has its own reference.
    douyin->LoadError("P3", 1004, "no fill");
    auto failed = Start(douyinAds->Load(douyinAds->CreateWithType(std::string("P3"), std::string("interstitial")), 30));
    Seconds(0.2);
    ASSERT_TRUE(failed->done);
    // The host's failure arrives as a normal value: Flag is false and Code carries the host's own
    // 1004.
    EXPECT_FALSE(failed->value.value()->Flag);
    EXPECT_EQ(failed->value.value()->Code, 1004);
    EXPECT_EQ(douyin->Count("destroy:P3"), 1);
}

TEST_F(AdManagers, DouyinLoadWatchdog) {
    douyin->LoadNever("P1");
    const Text reference = douyinAds->Create(std::string("P1"));
    // The second argument is the limit in seconds. The load is still pending at 4.8 s and ended by
    // 5.2 s, with Code -1 because the host gave no code.
    auto load = Start(douyinAds->Load(reference, 5));
    Seconds(4.8);
    EXPECT_FALSE(load->done);
    Seconds(0.4);
    ASSERT_TRUE(load->done);
    ASSERT_TRUE(load->value);
    EXPECT_FALSE(load->value.value()->Flag);
    EXPECT_EQ(load->value.value()->Code, -1);
    EXPECT_EQ(load->value.value()->Msg, "load timeout");
    EXPECT_TRUE(Logged("TTRewardedVideoAd load timeout ref=p1_reward after 5s")) << LogText();
    // The timed-out waiter is also removed, so it is not left in the count for later loads.
    EXPECT_EQ(douyinAds->LoadWaiterCount(*reference), 0u);

    // An earlier load's watchdog does not cut a later load of the same reference short.
    douyin->LoadReady("P2", 0.5);
    douyin->LoadReady("P2", 4.0);
    douyin->ShowWatched("P2");
    const Text other = douyinAds->Create(std::string("P2"));
    auto early = Start(douyinAds->Load(other, 5));
    Seconds(1.0);
    ASSERT_TRUE(early->done);
    // Showing spends the first ad, so the same reference can go through a second load.
    Start(douyinAds->Show(other));
    Seconds(1.0);
    auto later = Start(douyinAds->Load(other, 5));
    Seconds(3.5);
    // This is 5.5 s after the first load, past its limit but before the second answer. The last
    // step reaches 6.2 s, where the load must have succeeded rather than timed out.
    EXPECT_FALSE(later->done) << "the first load's watchdog passed by";
    Seconds(0.7);
    ASSERT_TRUE(later->done);
    EXPECT_TRUE(later->value.value()->Flag);
}

// A show that the host never answers ends between 299.0 and 300.2 s after it began. Until then it
// blocks another show, which is refused at once with the same code, 903004.
TEST_F(AdManagers, DouyinShowWatchdogAndDestroy) {
    douyin->LoadReady("P1");
    douyin->ShowNever("P1");
    const Text reference = douyinAds->Create(std::string("P1"));
    Start(douyinAds->Load(reference, 30));
    Seconds(0.2);
    auto show = Start(douyinAds->Show(reference));
    auto overlapping = Start(douyinAds->Show(reference));
    ASSERT_TRUE(overlapping->done) << "one show at a time";
    EXPECT_EQ(overlapping->code, 903004);
    Seconds(299.0);
    EXPECT_FALSE(show->done);
    Seconds(1.2);
    ASSERT_TRUE(show->done);
    EXPECT_EQ(show->code, 903004);
    EXPECT_EQ(show->subCode, -1);
    EXPECT_EQ(show->subMsg, "show timeout");
    EXPECT_TRUE(Logged("TTRewardedVideoAd show timeout ref=p1_reward"));
    // With the waiter gone, the timed-out show no longer blocks the next one.
    EXPECT_FALSE(douyinAds->HasShowWaiter());

    // A destroy answers what waits instead of leaving it waiting.
    douyin->LoadNever("P1");
    auto pending = Start(douyinAds->Load(reference, 30));
    douyinAds->Destroy(reference);
    // No frame runs between Destroy and this check: the pending load is completed inside the call,
    // long before its 30 s limit.
    ASSERT_TRUE(pending->done);
    EXPECT_FALSE(pending->value.value()->Flag);
    EXPECT_EQ(douyin->Count("destroy:P1"), 1);
}

// Each script runs on both hosts, which must give the same code. Closing early is an error,
// 903005, only for a rewarded ad; for an interstitial, closing is the normal end and gives 0.
TEST_F(AdManagers, ShowOutcomesOfBothHosts) {
    struct Row {
        const char* name;
        void (FakeMiniGameAds::*script)(const std::string&, double);
        const char* type;
        int32_t code;
    };
    const Row rows[] = {{"watched", &FakeMiniGameAds::ShowWatched, "reward", 0},
                        {"rewarded closed early", &FakeMiniGameAds::ShowClosedEarly, "reward", 903005},
                        {"interstitial closed", &FakeMiniGameAds::ShowClosedEarly, "interstitial", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both managers are cast to the interface because the braced list needs pairs of one type.
        for (const auto& [host, ads] : {std::pair{douyin, std::static_pointer_cast<Services::IAdManagerService>(douyinAds)},
                                        std::pair{wechat, std::static_pointer_cast<Services::IAdManagerService>(wechatAds)}}) {
            // The row name doubles as the placement id, which keeps the scripts and references of
            // the rows apart.
            host->LoadReady(row.name);
            (host.get()->*row.script)(row.name, 0.0);
            const Text reference = ads->CreateWithType(std::string(row.name), std::string(row.type));
            Start(ads->Load(reference, 30));
            Seconds(0.2);
            auto show = Start(ads->Show(reference));
            Seconds(0.2);
            ASSERT_TRUE(show->done);
            EXPECT_EQ(show->code, row.code);
        }
    }
    wechat->LoadReady("E");
    wechat->ShowError("E", 1004, "render failed");
    const Text reference = wechatAds->Create(std::string("E"));
    Start(wechatAds->Load(reference, 30));
    Seconds(0.2);
    EXPECT_TRUE(wechatAds->GetStatus(reference));
    auto failed = Start(wechatAds->Show(reference));
    EXPECT_FALSE(wechatAds->GetStatus(reference)) << "a shown WeChat ad leaves the container";
    Seconds(0.2);
    EXPECT_EQ(failed->code, 903004);
    // The outer code only says that the show failed; the host's own code and message travel in
    // subCode and subMsg.
    EXPECT_EQ(failed->subCode, 1004);
    EXPECT_EQ(failed->subMsg, "render failed");
    EXPECT_EQ(Start(wechatAds->Show(reference))->code, 903004) << "not loaded any more";

    // With no host registered, Create still returns a reference and Load completes without a
    // frame, naming the missing host in Msg.
    MiniGameAds::ResetForTests();
    auto missing = Start(wechatAds->Load(wechatAds->Create(std::string("E")), 30));
    ASSERT_TRUE(missing->done);
    EXPECT_EQ(missing->value.value()->Msg, Ad::WechatAdImpl::kHostMissing);
    auto noDouyin = Start(douyinAds->Load(douyinAds->Create(std::string("Q")), 30));
    EXPECT_EQ(noDouyin->value.value()->Msg, Ad::DouyinAdImpl::kHostMissing);
}

} // namespace
