/*
 * Tests the scripted sign-in host. Approve, Deny, Fail and NeverAnswer queue outcomes per
 * SignInKind, SignIn records the request, and the answer reaches the callback on a later frame
 * driven by FrameDriver. The fixture gathers the answers so their order, timing and content can be
 * compared with the scripts. Most calls go straight to the fake held by the fixture and not
 * through the MiniGameHost registry.
 */
#include "platform/minigame/FakeMiniGameSignIn.h"

#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace KilnEngine::MiniGame;

class FakeMiniGameSignInTest : public ::testing::Test {
protected:
    // Clears the static MiniGameHost registry, so no test hands an installed host on to the next.
    ~FakeMiniGameSignInTest() override { MiniGameHost::ResetForTests(); }

    std::vector<SignInAnswer> answers;
    std::function<void(const SignInAnswer&)> Record() {
        return [this](const SignInAnswer& answer) { answers.push_back(answer); };
    }

    KilnEngine::FrameDriver frames{0.1f};
    std::shared_ptr<FakeMiniGameSignIn> host = std::make_shared<FakeMiniGameSignIn>();
};

TEST_F(FakeMiniGameSignInTest, ScriptedAnswersComeInALaterFrameInOrderTheLastOneStaying) {
    host->Approve(SignInKind::QQWeb, "token-1", "uid-1", R"({"openid":"o1"})");
    host->Deny(SignInKind::QQWeb, "user said no");
    host->Fail(SignInKind::QQWeb, "page did not load");

    const SignInRequest request{SignInKind::QQWeb, "app-1", "https://game.example/back", "state-1"};
    // Four requests meet three scripts, so the fourth repeats the last one. That is why answers[3]
    // has the reason given to Fail.
    for (int i = 0; i < 4; ++i) host->SignIn(request, Record());
    EXPECT_TRUE(answers.empty());
    frames.Step();
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].Result, SignInAnswer::Outcome::Approved);
    EXPECT_EQ(answers[0].Token, "token-1");
    EXPECT_EQ(answers[0].Uid, "uid-1");
    EXPECT_EQ(answers[0].Attach, R"({"openid":"o1"})");
    // Approve was given no state: the answer echoes the one in the request.
    EXPECT_EQ(answers[0].State, "state-1");
    EXPECT_EQ(answers[1].Result, SignInAnswer::Outcome::Denied);
    EXPECT_EQ(answers[1].Reason, "user said no");
    EXPECT_EQ(answers[2].Result, SignInAnswer::Outcome::Failed);
    EXPECT_EQ(answers[3].Reason, "page did not load");
    EXPECT_EQ(host->Requests().size(), 4u);
    EXPECT_EQ(host->Requests()[0].AppId, "app-1");
}

TEST_F(FakeMiniGameSignInTest, ForgedStatesDelaysSilenceAndNothingScripted) {
    // Overrides the echo, so the answer carries "forged" although the request says "mine". Callers
    // can use this to test their own state check.
    host->ApproveWithState(SignInKind::WeChatWeb, "t", "u", "forged");
    host->SignIn({SignInKind::WeChatWeb, "wx", "https://r", "mine"}, Record());
    host->Approve(SignInKind::Douyin, "dy-token", "dy-uid", "", 1.0);
    host->SignIn({SignInKind::Douyin, "", "", ""}, Record());
    // One frame is enough for the undelayed answer, while the Douyin one waits 1.0 second, about
    // ten frames of 0.1. The ten further steps below bring the total to eleven.
    frames.Step();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].State, "forged");
    frames.Step(10);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].Token, "dy-token");

    // A kind never scripted fails; one scripted to stay silent never answers.
    host->NeverAnswer(SignInKind::QQWeb);
    host->SignIn({SignInKind::QQWeb, "q", "https://r", "s"}, Record());
    // A second fake is needed because the first now has a script for QQWeb, and the point here is
    // a kind with none.
    auto other = std::make_shared<FakeMiniGameSignIn>();
    other->SignIn({SignInKind::QQWeb, "q", "https://r", "s"}, Record());
    frames.Step(20);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].Result, SignInAnswer::Outcome::Failed);
    EXPECT_EQ(answers[2].Reason, FakeMiniGameSignIn::kNothingScripted);
    // Only the two answers this fake delivered count: not its silent request, nor the answer from
    // the other fake.
    EXPECT_EQ(host->Answered(), 2);
}

TEST_F(FakeMiniGameSignInTest, AnAnswerPendingWhenTheFakeGoesStillArrives) {
    host->Approve(SignInKind::QQWeb, "t", "u", "");
    host->SignIn({SignInKind::QQWeb, "q", "https://r", "s"}, Record());
    // The fake goes before any frame has run, and the pending answer must still be delivered on
    // the next step.
    host.reset();
    frames.Step();
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(MiniGameHost::SignIn(), nullptr);
}

} // namespace
