#include "platform/voice/FakeVoiceChatSdk.h"
#include "platform/voice/UnavailableVoiceChatSdk.h"
#include "platform/voice/VoiceChatCodes.h"
#include "platform/voice/VoiceChatSdkSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace KilnEngine::Voice;
using Op = FakeVoiceChatSdk::Op;

// Subscribes to the events in its constructor, ahead of any handler a test adds. The
// throwing-handler test depends on this order: "type 3" is recorded before the later handler
// throws.
class FakeVoiceChatSdkTest : public ::testing::Test {
protected:
    FakeVoiceChatSdkTest() {
        sdk.Events().EnterRoomComplete += [this](int32_t code, const std::string& info) {
            seen.push_back("enter " + std::to_string(code) + " " + info);
        };
        sdk.Events().ExitRoomComplete += [this] { seen.push_back("exit"); };
        sdk.Events().RoomDisconnected += [this](int32_t code, const std::string& info) {
            seen.push_back("disconnected " + std::to_string(code) + " " + info);
        };
        sdk.Events().RoomTypeChanged += [this](int32_t type) { seen.push_back("type " + std::to_string(type)); };
        sdk.Events().EndpointsUpdated += [this](int32_t id, int32_t count, const std::vector<std::string>& ids) {
            std::string text = "endpoints " + std::to_string(id) + " " + std::to_string(count);
            for (const std::string& openId : ids) text += " " + openId;
            seen.push_back(text);
        };
    }
    // VoiceChatSdkSource is static, so it goes back to its default after each test.
    ~FakeVoiceChatSdkTest() override { VoiceChatSdkSource::ResetForTests(); }

    // Signed in as "alice" of application 1400.
    void SignIn() { ASSERT_EQ(sdk.Init("1400", "alice"), VoiceResult::Success); }
    // The application id and user have to match those in SignIn(), since a ticket is bound to them
    // as well as to the room and the key.
    std::vector<uint8_t> Ticket(const std::string& room, const std::string& key = "key") {
        return FakeVoiceChatSdk::ExpectedAuthBuffer(1400, room, "alice", key);
    }

    FakeVoiceChatSdk sdk;
    std::vector<std::string> seen;
};

TEST_F(FakeVoiceChatSdkTest, EventsComeOnlyInsidePollInOrderAndThoseCausedThereWaitForTheNextPoll) {
    SignIn();
    // Success here means only that the request was accepted. The outcome comes later, as the code
    // in EnterRoomComplete.
    ASSERT_EQ(sdk.EnterRoom("r1", 1, Ticket("r1")), VoiceResult::Success);
    sdk.QueueEndpointsUpdated(VoiceEndpointEvent::MemberHasAudio, {"bob", "carol"});
    EXPECT_FALSE(sdk.IsRoomEntered()) << "entered only when the completion is raised";
    EXPECT_TRUE(seen.empty());

    int nestedPolls = 0;
    // Runs inside the outer Poll, so the exit event it causes must wait for the next one.
    // Otherwise "exit" could come between events that were queued earlier.
    sdk.Events().EnterRoomComplete += [&](int32_t, const std::string&) {
        EXPECT_EQ(sdk.ExitRoom(), VoiceResult::Success);
        sdk.Poll(); // raises nothing: the outer poll is still delivering
        ++nestedPolls;
    };
    sdk.Poll();
    EXPECT_EQ(nestedPolls, 1);
    // The space after "enter 0" comes from the empty info text. In the second line, 5 is the event
    // id and 2 the number of members listed.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter 0 ", "endpoints 5 2 bob carol"}));
    EXPECT_EQ(sdk.PendingEvents(), 1u);
    // ExitRoom has already taken effect, although its event is still in the queue.
    EXPECT_FALSE(sdk.IsRoomEntered());

    sdk.Poll();
    EXPECT_EQ(seen.back(), "exit");
    EXPECT_EQ(sdk.PendingEvents(), 0u);
}

TEST_F(FakeVoiceChatSdkTest, AThrowingHandlerLeavesTheRestQueuedForTheNextPoll) {
    // Lets the handler throw only once, so that the second poll can run to its end.
    bool thrown = false;
    sdk.Events().RoomTypeChanged += [&](int32_t) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("handler failed");
        }
    };
    sdk.QueueRoomTypeChanged(3);
    sdk.QueueRoomDisconnected(7, "lost");
    // The exception passes out of Poll. The event that raised it counts as delivered and is not
    // repeated, while the disconnection behind it stays queued.
    EXPECT_THROW(sdk.Poll(), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"type 3"}));
    // Joins the queue behind the disconnection left over from the failed poll, which the final
    // order confirms.
    sdk.QueueRoomTypeChanged(4);
    sdk.Poll();
    EXPECT_EQ(seen, (std::vector<std::string>{"type 3", "disconnected 7 lost", "type 4"}));
}

TEST_F(FakeVoiceChatSdkTest, RoomFollowsEntryExitTypeChangeAndDisconnection) {
    // The ticket is valid here, so the refusal can only come from the missing Init.
    EXPECT_EQ(sdk.EnterRoom("r1", 1, Ticket("r1")), VoiceResult::NotInitialised);
    SignIn();
    EXPECT_EQ(sdk.EnterRoom("", 1, Ticket("r1")), VoiceResult::InvalidArgument);
    // An empty ticket is refused at once, unlike a wrongly signed one, which fails later through
    // the completion event.
    EXPECT_EQ(sdk.EnterRoom("r1", 1, {}), VoiceResult::InvalidArgument);
    EXPECT_EQ(sdk.ChangeRoomType(2), VoiceResult::NotInRoom);
    EXPECT_EQ(sdk.ExitRoom(), VoiceResult::NotInRoom);

    ASSERT_EQ(sdk.EnterRoom("r1", 1, Ticket("r1")), VoiceResult::Success);
    sdk.Poll();
    EXPECT_TRUE(sdk.IsRoomEntered());
    EXPECT_EQ(sdk.GetRoomId(), "r1");
    EXPECT_EQ(sdk.GetRoomType(), 1);
    // As with entry, the call is only accepted here: the type stays 1 until Poll raises the
    // change.
    ASSERT_EQ(sdk.ChangeRoomType(3), VoiceResult::Success);
    EXPECT_EQ(sdk.GetRoomType(), 1) << "changed when the event is raised";
    sdk.Poll();
    EXPECT_EQ(sdk.GetRoomType(), 3);

    sdk.QueueRoomDisconnected(9, "network");
    // A disconnection clears the room id and type just as it clears the entered flag, so no trace
    // of r1 remains.
    sdk.Poll();
    EXPECT_FALSE(sdk.IsRoomEntered());
    EXPECT_EQ(sdk.GetRoomId(), "");
    EXPECT_EQ(sdk.GetRoomType(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter 0 ", "type 3", "disconnected 9 network"}));
}

TEST_F(FakeVoiceChatSdkTest, AnAcceptedKeyRefusesTicketsItDidNotSign) {
    // Turns ticket checking on: from here a ticket must have been made with this key for the room
    // being entered.
    sdk.AcceptAuthKey("key");
    SignIn();
    EXPECT_EQ(sdk.GenAuthBuffer(1400, "r1", "alice", "key"), Ticket("r1"));
    EXPECT_NE(Ticket("r1"), Ticket("r2"));
    EXPECT_NE(Ticket("r1"), Ticket("r1", "other"));

    // Both bad entries are accepted as calls: the first ticket has the wrong key, the second was
    // made for another room. The refusals arrive together in the poll below, each with code 1005.
    ASSERT_EQ(sdk.EnterRoom("r1", 1, Ticket("r1", "other")), VoiceResult::Success);
    ASSERT_EQ(sdk.EnterRoom("r2", 1, Ticket("r1")), VoiceResult::Success);
    sdk.Poll();
    EXPECT_FALSE(sdk.IsRoomEntered());
    ASSERT_EQ(sdk.EnterRoom("r1", 1, Ticket("r1")), VoiceResult::Success);
    sdk.Poll();
    EXPECT_TRUE(sdk.IsRoomEntered());
    EXPECT_EQ(seen, (std::vector<std::string>{"enter 1005 authentication failed", "enter 1005 authentication failed",
                                              "enter 0 "}));
    // The key shows nowhere: neither in the ticket's call nor in the entry's.
    for (const std::string& call : sdk.Calls()) EXPECT_EQ(call.find("key"), std::string::npos) << call;
}

TEST_F(FakeVoiceChatSdkTest, ScriptedResultsAnswerAndChangeNothingButANotFullyUpdatedSignIn) {
    sdk.SetResult(Op::Init, VoiceResult::NotFullyUpdated);
    // A sign-in that is not fully updated still counts as signed in. Other scripted codes leave
    // the state alone, as the mic and Uninit checks below show.
    EXPECT_EQ(sdk.Init("1400", "alice"), VoiceResult::NotFullyUpdated);
    EXPECT_TRUE(sdk.IsInitialised());
    sdk.SetResult(Op::EnableMic, 42);
    EXPECT_EQ(sdk.EnableMic(true), 42);
    EXPECT_EQ(sdk.GetMicState(), 0);
    // Removing the script brings back the normal behaviour, so the same call now switches the mic
    // on.
    sdk.ClearResult(Op::EnableMic);
    EXPECT_EQ(sdk.EnableMic(true), VoiceResult::Success);
    EXPECT_EQ(sdk.GetMicState(), 1);
    sdk.SetResult(Op::Uninit, 77);
    EXPECT_EQ(sdk.Uninit(), 77);
    EXPECT_TRUE(sdk.IsInitialised());
    // Calls answered by a script are logged like any others, so EnableMic appears twice. Setting
    // results and reading state leave no entry.
    EXPECT_EQ(sdk.Calls(), (std::vector<std::string>{"Init(1400,alice)", "EnableMic(true)", "EnableMic(true)",
                                                     "Uninit()"}));
}

TEST_F(FakeVoiceChatSdkTest, AudioControlKeepsSwitchesLevelsVolumesAndTheBlockList) {
    EXPECT_EQ(sdk.EnableSpeaker(true), VoiceResult::NotInitialised);
    SignIn();
    // The levels may be set while the devices are off. They are kept but read as 0 until the
    // device is switched on, when 35 and 60 appear.
    sdk.SetMicLevel(35);
    sdk.SetSpeakerLevel(60);
    EXPECT_EQ(sdk.GetMicLevel(), 0) << "no level while off";
    ASSERT_EQ(sdk.EnableMic(true), VoiceResult::Success);
    ASSERT_EQ(sdk.EnableSpeaker(true), VoiceResult::Success);
    ASSERT_EQ(sdk.EnableAudioSend(true), VoiceResult::Success);
    EXPECT_EQ(sdk.GetMicLevel(), 35);
    EXPECT_EQ(sdk.GetSpeakerLevel(), 60);
    // Sending and receiving are separate switches, so turning one on leaves the other off.
    EXPECT_TRUE(sdk.IsAudioSendEnabled());
    EXPECT_FALSE(sdk.IsAudioRecvEnabled());

    EXPECT_EQ(sdk.GetMicVolume(), FakeVoiceChatSdk::kDefaultVolume);
    EXPECT_EQ(sdk.SetMicVolume(kMaxVolume), VoiceResult::Success);
    // kMaxVolume itself is accepted and one more is refused. A refused volume changes nothing: the
    // mic stays at the maximum and the speaker at its default.
    EXPECT_EQ(sdk.SetMicVolume(kMaxVolume + 1), VoiceResult::InvalidArgument);
    EXPECT_EQ(sdk.SetSpeakerVolume(-1), VoiceResult::InvalidArgument);
    EXPECT_EQ(sdk.GetMicVolume(), kMaxVolume);
    EXPECT_EQ(sdk.GetSpeakerVolume(), FakeVoiceChatSdk::kDefaultVolume);

    EXPECT_EQ(sdk.AddAudioBlackList("bob"), VoiceResult::Success);
    EXPECT_EQ(sdk.AddAudioBlackList(""), VoiceResult::InvalidArgument);
    // Removing someone who was not blocked has its own code, so callers can tell it from a bad
    // argument.
    EXPECT_EQ(sdk.RemoveAudioBlackList("carol"), VoiceResult::NotInBlockList);
    EXPECT_EQ(sdk.BlockList(), (std::set<std::string>{"bob"}));
    EXPECT_EQ(sdk.RemoveAudioBlackList("bob"), VoiceResult::Success);
    EXPECT_TRUE(sdk.BlockList().empty());

    EXPECT_EQ(sdk.SetLogLevel(VoiceLogLevel::Info, VoiceLogLevel::Error), VoiceResult::Success);
    // A refused pair leaves both levels as the call before set them.
    EXPECT_EQ(sdk.SetLogLevel(9, 0), VoiceResult::InvalidArgument);
    EXPECT_EQ(sdk.LogLevelWrite(), VoiceLogLevel::Info);
    EXPECT_EQ(sdk.LogLevelPrint(), VoiceLogLevel::Error);
}

TEST(UnavailableVoiceChatSdkTest, TheDefaultSdkFailsEveryCallAndRaisesNothing) {
    // This test has no fixture, so it resets the source itself, both here and at the end, to start
    // from the default and leave it behind.
    VoiceChatSdkSource::ResetForTests();
    const std::shared_ptr<IVoiceChatSdk> sdk = VoiceChatSdkSource::Get();
    ASSERT_NE(dynamic_cast<UnavailableVoiceChatSdk*>(sdk.get()), nullptr);
    EXPECT_EQ(VoiceChatSdkSource::Get(), sdk) << "one context for the process";

    int raised = 0;
    sdk->Events().EnterRoomComplete += [&](int32_t, const std::string&) { ++raised; };
    // Gathers the result of each call so that one loop can check them all. A failure is reported
    // by its index: "call 5", for example, is EnterRoom, counting from Init as 0.
    const std::vector<int32_t> codes = {
        sdk->Init("1400", "alice"), sdk->Uninit(), sdk->Poll(), sdk->Pause(), sdk->Resume(),
        sdk->EnterRoom("r1", 1, {1, 2, 3}), sdk->ExitRoom(), sdk->SetLogLevel(1, 1),
        sdk->Room().ChangeRoomType(2), sdk->AudioControl().EnableMic(true), sdk->AudioControl().EnableSpeaker(true),
        sdk->AudioControl().EnableAudioSend(true), sdk->AudioControl().EnableAudioRecv(true),
        sdk->AudioControl().SetMicVolume(50), sdk->AudioControl().SetSpeakerVolume(50),
        sdk->AudioControl().AddAudioBlackList("bob"), sdk->AudioControl().RemoveAudioBlackList("bob")};
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], VoiceResult::Unavailable) << "call " << i;
    // Polls again after EnterRoom and the others, in case one of them had queued an event.
    sdk->Poll();
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(sdk->IsRoomEntered());
    EXPECT_EQ(sdk->Room().GetRoomId(), "");
    EXPECT_EQ(sdk->AudioControl().GetMicState(), 0);
    // There is no result code to return here, so failure shows as an empty ticket.
    EXPECT_TRUE(sdk->GenAuthBuffer(1400, "r1", "alice", "key").empty());

    auto fake = std::make_shared<FakeVoiceChatSdk>();
    VoiceChatSdkSource::Set(fake);
    EXPECT_EQ(VoiceChatSdkSource::Get(), fake);
    // Setting null does not leave the source empty: Get() goes back to an unavailable SDK, so
    // callers still receive an object.
    VoiceChatSdkSource::Set(nullptr);
    EXPECT_NE(dynamic_cast<UnavailableVoiceChatSdk*>(VoiceChatSdkSource::Get().get()), nullptr);
    VoiceChatSdkSource::ResetForTests();
}

} // namespace
