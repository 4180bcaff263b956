/*
 * Exercises the scripted ad host that stands in for a mini-game platform's ads. A test first
 * queues load and show answers per unit id, then creates ads and calls Load and Show on them, and
 * the answers arrive through callbacks only as FrameDriver steps time forward. The fixture
 * collects those answers in two vectors, so a test can tell both when an answer came and in which
 * order. The host also keeps a text log of calls, which is checked alongside the answers.
 */
#include "platform/minigame/FakeMiniGameAds.h"

#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace KilnEngine::MiniGame;
using Outcome = AdShowAnswer::Outcome;

// The callbacks from OnLoad and OnShow hold a pointer to the fixture and append to its vectors, so
// they may be used only while the fixture is alive.
class FakeMiniGameAdsTest : public ::testing::Test {
protected:
    // One test installs its host in the static MiniGameAds registry, and without this reset later
    // tests would find it there.
    ~FakeMiniGameAdsTest() override { MiniGameAds::ResetForTests(); }

    std::vector<AdLoadAnswer> loads;
    std::vector<AdShowAnswer> shows;
    std::function<void(const AdLoadAnswer&)> OnLoad() {
        return [this](const AdLoadAnswer& answer) { loads.push_back(answer); };
    }
    std::function<void(const AdShowAnswer&)> OnShow() {
        return [this](const AdShowAnswer& answer) { shows.push_back(answer); };
    }

    // Each step is 0.1 seconds, so a scripted delay of 1.0 takes about ten steps.
    KilnEngine::FrameDriver frames{0.1f};
    std::shared_ptr<FakeMiniGameAds> host = std::make_shared<FakeMiniGameAds>();
};

TEST_F(FakeMiniGameAdsTest, LoadAnswersAfterTheScriptedDelayAndShowsSpendTheAd) {
    host->LoadReady("unit-1", 1.0);
    host->ShowWatched("unit-1");
    host->ShowClosedEarly("unit-1");
    auto ad = host->CreateAd(AdKind::Rewarded, "unit-1");
    EXPECT_EQ(ad->Kind(), AdKind::Rewarded);
    EXPECT_EQ(ad->UnitId(), "unit-1");

    ad->Load(OnLoad());
    frames.Step(5);
    EXPECT_TRUE(loads.empty()) << "not before the delay";
    // Five frames came to 0.5 seconds and six more make 1.1, one frame past the 1.0 delay, so
    // rounding in the summed steps cannot decide the result.
    frames.Step(6);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].Ready);

    ad->Show(OnShow());
    EXPECT_TRUE(shows.empty()) << "never inside the call";
    frames.Step();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].Result, Outcome::Watched);

    // The first show spent the ad, so this one fails. It does not use up a show script:
    // ShowClosedEarly is still waiting for the show after the reload.
    ad->Show(OnShow());
    frames.Step();
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[1].Result, Outcome::Failed);
    EXPECT_EQ(shows[1].Message, FakeMiniGameAds::kNotLoaded) << "a shown ad must load again";

    ad->Load(OnLoad());
    // Only one load was scripted, and it answers again with the same 1.0 second delay.
    frames.Step(11);
    ad->Show(OnShow());
    frames.Step();
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_EQ(shows[2].Result, Outcome::ClosedEarly) << "the second script, the last one staying";
    EXPECT_EQ(host->Count("load:unit-1"), 2);
    // The refused show is counted too, which makes three.
    EXPECT_EQ(host->Count("show:unit-1"), 3);
    EXPECT_EQ(host->Calls().front(), "create:rewarded:unit-1");
}

TEST_F(FakeMiniGameAdsTest, ErrorsNothingScriptedNeverAndDestroyed) {
    // Scripts for one unit are used in order: the first load of "bad" fails and the second
    // succeeds.
    host->LoadError("bad", 1004, "no fill");
    host->LoadReady("bad");
    host->LoadReady("slow");
    host->ShowNever("slow");
    auto bad = host->CreateAd(AdKind::Interstitial, "bad");
    auto unscripted = host->CreateAd(AdKind::Rewarded, "other");
    auto slow = host->CreateAd(AdKind::Rewarded, "slow");
    bad->Load(OnLoad());
    unscripted->Load(OnLoad());
    slow->Load(OnLoad());
    frames.Step();
    // The answers arrive in the order of the Load calls, so the indexes stand for bad, unscripted
    // and slow. A unit without a script gets a failure, not silence.
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_FALSE(loads[0].Ready);
    EXPECT_EQ(loads[0].Code, 1004);
    EXPECT_EQ(loads[0].Message, "no fill");
    EXPECT_EQ(loads[1].Message, FakeMiniGameAds::kNothingScripted);
    EXPECT_TRUE(loads[2].Ready);

    slow->Show(OnShow());
    frames.Step(50);
    EXPECT_TRUE(shows.empty()) << "a show scripted never is never answered";

    host->ShowError("bad", 7, "render failed");
    // Takes the second load script of "bad", since a show needs a loaded ad before its scripted
    // error can be reached.
    bad->Load(OnLoad());
    frames.Step();
    bad->Show(OnShow());
    frames.Step();
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].Result, Outcome::Failed);
    EXPECT_EQ(shows[0].Code, 7);

    bad->Destroy();
    bad->Load(OnLoad());
    bad->Show(OnShow());
    // Calls on a destroyed ad are still answered through their callbacks, with the destroyed
    // message, so a caller is not left waiting.
    frames.Step();
    EXPECT_EQ(loads.back().Message, FakeMiniGameAds::kDestroyed);
    EXPECT_EQ(shows.back().Message, FakeMiniGameAds::kDestroyed);
    EXPECT_EQ(host->Count("destroy:bad"), 1);
    EXPECT_EQ(host->Calls().front(), "create:interstitial:bad");
}

TEST_F(FakeMiniGameAdsTest, AnAnswerArrivingAfterTheAdIsGoneIsStillDeliveredAndHostsInstallPerKind) {
    host->LoadReady("unit", 0.5);
    // The returned pointer is a temporary that is gone at the end of this statement, while the
    // answer is still 0.5 seconds away.
    host->CreateAd(AdKind::Rewarded, "unit")->Load(OnLoad());
    frames.Step(10);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_TRUE(loads[0].Ready);
    MiniGameAds::Set(AdHost::Douyin, host);
    EXPECT_EQ(MiniGameAds::Of(AdHost::Douyin), host);
    EXPECT_EQ(MiniGameAds::Of(AdHost::WeChat), nullptr);
}

} // namespace
