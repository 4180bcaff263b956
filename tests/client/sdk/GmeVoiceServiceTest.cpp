/*
 * Drives GmeVoiceService against a fake voice SDK that logs calls and holds events until polled.
 * The service is made by hand and is not in the locator, so tests call OnFrame themselves to
 * deliver what the SDK queued; the two locator tests let the frame driver do it. A room entry thus
 * has two stages: EnterRoom starts it, and a later poll completes it and runs the callback.
 * Sign-in comes before room entry, and the SDK must be set in VoiceChatSdkSource before the
 * service is constructed without arguments.
 */
#include "SdkTestSupport.h"

#include "client/sdk/GmeVoiceService.h"
#include "client/sdk/VoiceCallbackRelease.h"
#include "platform/voice/FakeVoiceChatSdk.h"
#include "platform/voice/VoiceChatCodes.h"
#include "platform/voice/VoiceChatSdkSource.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Hash.h"
#include "kiln/engine/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace CustomSdk;
using KilnEngine::Voice::FakeVoiceChatSdk;
using KilnEngine::Voice::VoiceChatSdkSource;
namespace VoiceResult = KilnEngine::Voice::VoiceResult;
namespace VoiceEndpointEvent = KilnEngine::Voice::VoiceEndpointEvent;
using Op = FakeVoiceChatSdk::Op;
using Calls = std::vector<std::string>;

// Text for the service, but a number in the ticket: the fake's ExpectedAuthBuffer takes the same
// id as the integer 1400123.
constexpr const char* kAppId = "1400123";
constexpr const char* kAuthKey = "s3cr3t-voice-key";

// Which callbacks were released, in order.
class ReleaseRecorder : public IVoiceCallbackRelease {
public:
    // Each overload stands for one callback type, so the recorded words show both which callback
    // was released and when.
    void Dispose(const EnterRoomCallback&) override { released.push_back("enter"); }
    void Dispose(const ExitRoomCallback&) override { released.push_back("exit"); }
    void Dispose(const AudioMembersCallback&) override { released.push_back("audio"); }
    void Dispose(const RoomTypeChangedCallback&) override { released.push_back("type"); }
    std::vector<std::string> released;
};

class GmeVoiceServiceTest : public ClientSdkTests::SdkTest {
protected:
    // The default constructor takes the SDK from the source, so the source is set first; that is
    // also why the service is made in the body and not in its member initializer.
    GmeVoiceServiceTest() {
        VoiceChatSdkSource::Set(sdk);
        service = std::make_unique<GmeVoiceService>();
        frames.set_deltaTime(0.25f);
    }

    // The assertion returns from this helper only, so a test goes on after a failed sign-in, with
    // the failure recorded.
    void SignIn(const char* openId = "alice") { ASSERT_TRUE(service->Init(kAppId, kAuthKey, openId)); }
    // Signed in as alice and in room "r1" (type 1), the calls so far forgotten.
    void EnterR1() {
        SignIn();
        ASSERT_TRUE(service->EnterRoom(kAppId, kAuthKey, "r1", 1));
        // EnterRoom only starts the entry; this poll delivers its completion.
        service->OnFrame();
        ASSERT_TRUE(sdk->IsRoomEntered());
        sdk->ClearCalls();
    }
    // Steps the frames (0.25 s each, exact in binary) to game time t.
    void AdvanceTo(double t) {
        while (KilnEngine::Time::timeAsDouble() < t) frames.Step();
        // The target must be a multiple of 0.25 that is not yet past. A target of 12.5 is met
        // exactly, while 2.1 would stop at 2.25 and fail here.
        ASSERT_DOUBLE_EQ(KilnEngine::Time::timeAsDouble(), t);
    }
    // Queues one audio event and delivers it at once, so the service books it at the current game
    // time.
    void Audio(bool has, std::vector<std::string> ids) {
        sdk->QueueEndpointsUpdated(has ? VoiceEndpointEvent::MemberHasAudio : VoiceEndpointEvent::MemberHasNoAudio,
                                   std::move(ids));
        service->OnFrame();
    }

    std::shared_ptr<FakeVoiceChatSdk> sdk = std::make_shared<FakeVoiceChatSdk>();
    std::unique_ptr<GmeVoiceService> service;
};

// Repeating the sign-in of the same user makes no SDK call. A different user causes the full
// sequence: leave the room, sign out, sign in.
TEST_F(GmeVoiceServiceTest, InitSignsInOncePerUserAndAnotherUserSignsOutOfTheRoomFirst) {
    SignIn();
    SignIn();
    EXPECT_EQ(sdk->Calls(), (Calls{"Init(1400123,alice)"}));
    EXPECT_TRUE(service->Initialized());
    EXPECT_EQ(service->OpenId(), "alice");

    ASSERT_TRUE(service->EnterRoom(kAppId, kAuthKey, "r1", 1));
    service->OnFrame();
    sdk->ClearCalls();
    SignIn("bob");
    EXPECT_EQ(sdk->Calls(), (Calls{"ExitRoom()", "Uninit()", "Init(1400123,bob)"}));
    EXPECT_EQ(service->OpenId(), "bob");
}

TEST_F(GmeVoiceServiceTest, InitCountsTheNotFullyUpdatedCodeAsSuccessAndOtherCodesAsFailure) {
    sdk->SetResult(Op::Init, VoiceResult::NotFullyUpdated);
    EXPECT_TRUE(service->Init(kAppId, kAuthKey, "alice"));
    EXPECT_TRUE(service->Initialized());

    // Signing in as bob replaces alice, and the SDK refuses it. The service ends up not
    // initialized but names bob, so OpenId alone does not prove a sign-in.
    sdk->SetResult(Op::Init, VoiceResult::InvalidArgument);
    EXPECT_FALSE(service->Init(kAppId, kAuthKey, "bob"));
    EXPECT_FALSE(service->Initialized());
    EXPECT_EQ(service->OpenId(), "bob") << "the user is kept even when the SDK refused it";
}

TEST_F(GmeVoiceServiceTest, MissingArgumentsGiveFalseWithoutAskingTheSdk) {
    using Text = GmeVoiceService::Text;
    struct Row {
        // The third value is the user for Init and the room for EnterRoom, which lets the same six
        // rows, null and empty for each argument, test both.
        Text appId, authKey, third;
    };
    const std::vector<Row> rows = {{std::nullopt, kAuthKey, "x"}, {"", kAuthKey, "x"}, {kAppId, std::nullopt, "x"},
                                   {kAppId, "", "x"},           {kAppId, kAuthKey, std::nullopt}, {kAppId, kAuthKey, ""}};
    for (const Row& row : rows) EXPECT_FALSE(service->Init(row.appId, row.authKey, row.third));
    EXPECT_FALSE(service->Initialized());
    // A valid sign-in first, so that the refusals below come from the arguments and not from a
    // missing Init.
    SignIn();
    sdk->ClearCalls();
    for (const Row& row : rows) EXPECT_FALSE(service->EnterRoom(row.appId, row.authKey, row.third, 1));
    EXPECT_TRUE(sdk->Calls().empty());
    EXPECT_FALSE(service->IsRoomEntering());
}

TEST_F(GmeVoiceServiceTest, EnterRoomBeforeASuccessfulInitIsRefused) {
    EXPECT_FALSE(service->EnterRoom(kAppId, kAuthKey, "r1", 1));
    sdk->SetResult(Op::Init, VoiceResult::Unavailable);
    EXPECT_FALSE(service->Init(kAppId, kAuthKey, "alice"));
    EXPECT_FALSE(service->EnterRoom(kAppId, kAuthKey, "r1", 1));
    EXPECT_FALSE(service->IsRoomEntering());
    // The single entry is the refused Init; neither EnterRoom got as far as the SDK.
    EXPECT_EQ(sdk->Calls(), (Calls{"Init(1400123,alice)"}));
}

TEST_F(GmeVoiceServiceTest, EnterRoomLeavesTheRoomEnteredThenEntersWithTheSignedTicketInOneCall) {
    sdk->AcceptAuthKey(kAuthKey);
    EnterR1();
    bool entered = false;
    service->set_OnEnterRoomCall([&](bool ok) { entered = ok; });
    ASSERT_TRUE(service->EnterRoom(kAppId, kAuthKey, "r2", 2));
    // One EnterRoom call does all three steps, in this order: leave r1, build the ticket for r2
    // and alice, enter r2.
    EXPECT_EQ(sdk->Calls(), (Calls{"ExitRoom()", "GenAuthBuffer(1400123,r2,alice)", "EnterRoom(r2,2)"}));
    EXPECT_EQ(sdk->LastAuthBuffer(), FakeVoiceChatSdk::ExpectedAuthBuffer(1400123, "r2", "alice", kAuthKey));
    // The argument orders differ: GetAuthBuffer takes the user before the room, ExpectedAuthBuffer
    // the room before the user and the key last.
    EXPECT_EQ(service->GetAuthBuffer(kAppId, kAuthKey, "alice", "r2"), sdk->LastAuthBuffer());
    EXPECT_TRUE(service->IsRoomEntering());

    service->OnFrame();
    EXPECT_TRUE(entered);
    EXPECT_FALSE(service->IsRoomEntering());
    // The question is about a named room, so being in r2 answers false for r1 and for a null name.
    EXPECT_TRUE(service->IsRoomEntered("r2"));
    EXPECT_FALSE(service->IsRoomEntered("r1"));
    EXPECT_FALSE(service->IsRoomEntered(std::nullopt));
    EXPECT_EQ(service->GetRoomId(), "r2");
    int32_t type = -1;
    EXPECT_TRUE(service->TryGetRoomType(type));
    EXPECT_EQ(type, 2);
}

// The id is parsed before the current room is left. An id with a letter, one too large for 32 bits
// and a blank one all raise FormatException, with r1 still entered and no SDK call made.
TEST_F(GmeVoiceServiceTest, ABadApplicationIdReachesTheCallerWithNothingChanged) {
    EnterR1();
    for (const char* bad : {"14x00", "99999999999", " "}) {
        SCOPED_TRACE(bad);
        try {
            service->EnterRoom(bad, kAuthKey, "r2", 1);
            ADD_FAILURE() << "no error";
        } catch (const System::FormatException& error) {
            // The error text must not carry the key that was passed in the same call.
            EXPECT_EQ(std::string(error.what()).find(kAuthKey), std::string::npos);
        }
        EXPECT_THROW(service->GetAuthBuffer(bad, kAuthKey, "alice", "r2"), System::FormatException);
    }
    EXPECT_TRUE(sdk->Calls().empty()) << "the room was not left";
    EXPECT_FALSE(service->IsRoomEntering());
    EXPECT_TRUE(service->IsRoomEntered("r1"));
}

TEST_F(GmeVoiceServiceTest, AFailedEntryLeavesIsRoomEnteringUntilACompletionArrives) {
    SignIn();
    // Here the SDK refuses the call itself, so no completion is queued. EnterRoom returns false,
    // but IsRoomEntering stays true, and a poll without an event does not clear it.
    sdk->SetResult(Op::EnterRoom, VoiceResult::InvalidArgument);
    EXPECT_FALSE(service->EnterRoom(kAppId, kAuthKey, "r1", 1));
    EXPECT_TRUE(service->IsRoomEntering());
    service->OnFrame();
    EXPECT_TRUE(service->IsRoomEntering());

    sdk->ClearResult(Op::EnterRoom);
    // Now the call is accepted and the completion reports the failure. That completion reaches the
    // callback as false and ends the entering state.
    sdk->SetEnterRoomOutcome(VoiceResult::AuthFailed, "refused");
    std::vector<bool> outcomes;
    service->set_OnEnterRoomCall([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(service->EnterRoom(kAppId, kAuthKey, "r1", 1));
    service->OnFrame();
    EXPECT_EQ(outcomes, (std::vector<bool>{false}));
    EXPECT_FALSE(service->IsRoomEntering());
    EXPECT_FALSE(service->IsRoomEntered("r1"));
}

TEST_F(GmeVoiceServiceTest, ExitRoomAndUninitWithNothingToUndoDoNotCallTheSdk) {
    // Success here means that nobody is signed in afterwards, so a call with nothing to undo
    // returns true.
    EXPECT_TRUE(service->Uninit());
    SignIn();
    sdk->ClearCalls();
    EXPECT_TRUE(service->ExitRoom());
    EXPECT_TRUE(sdk->Calls().empty());

    EXPECT_TRUE(service->Uninit());
    EXPECT_EQ(sdk->Calls(), (Calls{"Uninit()"}));
    EXPECT_FALSE(service->Initialized());
    EXPECT_EQ(service->OpenId(), std::nullopt);

    // A room the SDK reports is left before signing out.
    SignIn();
    // Puts the fake in a room that this service never entered. The service goes by what the SDK
    // reports, so IsRoomEntered answers true and Uninit leaves the room first.
    sdk->SetRoomEntered("r9", 4);
    sdk->ClearCalls();
    EXPECT_TRUE(service->IsRoomEntered("r9"));
    EXPECT_TRUE(service->Uninit());
    EXPECT_EQ(sdk->Calls(), (Calls{"ExitRoom()", "Uninit()"}));
}

// The callback calls ExitRoom while the poll that delivered the entry is still running. The room
// counts as left at once, but the exit event waits for the second OnFrame, so the exit callback
// does not run nested inside the entry callback.
TEST_F(GmeVoiceServiceTest, ACallbackLeavingTheRoomDuringThePollHearsTheExitInTheNextPoll) {
    SignIn();
    std::vector<std::string> seen;
    service->set_OnEnterRoomCall([&](bool ok) {
        seen.push_back(ok ? "entered" : "failed");
        seen.push_back(service->ExitRoom() ? "leaving" : "not leaving");
    });
    service->set_OnExitRoomCall([&] { seen.push_back("left"); });
    ASSERT_TRUE(service->EnterRoom(kAppId, kAuthKey, "r1", 1));
    service->OnFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"entered", "leaving"}));
    EXPECT_FALSE(service->IsRoomEntered("r1"));
    service->OnFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"entered", "leaving", "left"}));
}

TEST_F(GmeVoiceServiceTest, RoomEventsReachTheirCallbacksAndOtherEventsNone) {
    EnterR1();
    std::vector<std::string> seen;
    service->set_OnExitRoomCall([&] { seen.push_back("exit"); });
    service->set_OnRoomTypeChangedCall([&](int32_t type) { seen.push_back("type " + std::to_string(type)); });
    service->set_OnAudioMembersCall([&](bool has, int32_t count, std::vector<std::string> ids) {
        std::string text = std::string(has ? "audio" : "silent") + " " + std::to_string(count);
        for (const std::string& id : ids) text += " " + id;
        seen.push_back(text);
    });
    service->set_OnEnterRoomCall([&](bool) { seen.push_back("enter"); });

    // A successful change also queues an event, which the next poll hands to the type callback as
    // 3.
    ASSERT_TRUE(service->ChangeRoomType(3));
    sdk->QueueRoomDisconnected(9, "network");
    service->OnFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"type 3"})) << "a disconnection calls nothing";

    sdk->QueueEndpointsUpdated(VoiceEndpointEvent::MemberHasAudio, 2, {"bob", "carol"});
    sdk->QueueEndpointsUpdated(VoiceEndpointEvent::MemberEntered, {"dave"});
    sdk->QueueEndpointsUpdated(VoiceEndpointEvent::MemberHasNoAudio, {"bob"});
    sdk->QueueEndpointsUpdated(VoiceEndpointEvent::MemberExited, {"carol"});
    service->OnFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"type 3", "audio 2 bob carol", "silent 1 bob"}));
    // The count is bob and carol, who had audio. Dave's entry adds nobody, and carol's exit does
    // not remove her.
    EXPECT_EQ(service->GetRoomMemberVoiceCount(), 2) << "only audio events keep the account";
}

TEST_F(GmeVoiceServiceTest, TalkTimeAddsEachSpanOnce) {
    struct Event {
        double at;
        bool hasAudio;
        std::vector<std::string> ids;
    };
    struct Row {
        const char* name;
        std::vector<Event> events;
        float aliceSeconds;
    };
    const std::vector<Row> rows = {
        {"two spans", {{10.0, true, {"alice"}}, {12.5, false, {"alice"}}, {20.0, true, {"alice"}}, {21.0, false, {"alice"}}},
         3.5f},
        {"a second no-audio adds nothing", {{10.0, true, {"alice"}}, {12.5, false, {"alice"}}, {20.0, false, {"alice"}}},
         2.5f},
        {"an unknown id before a known one",
         {{10.0, true, {"alice"}}, {12.5, false, {"nobody", "alice"}}},
         2.5f},
        {"still talking", {{10.0, true, {"alice"}}}, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from time zero, as AdvanceTo can only go forward, and uses its own
        // service so that no talk time carries over.
        KilnEngine::Time::ResetForTests();
        GmeVoiceService fresh(sdk);
        for (const Event& event : row.events) {
            AdvanceTo(event.at);
            sdk->QueueEndpointsUpdated(
                event.hasAudio ? VoiceEndpointEvent::MemberHasAudio : VoiceEndpointEvent::MemberHasNoAudio, event.ids);
            fresh.OnFrame();
        }
        EXPECT_FLOAT_EQ(fresh.GetRoomMemberVoiceTime("alice"), row.aliceSeconds);
        EXPECT_EQ(fresh.GetRoomMemberVoiceTime("nobody"), 0.0f);
        EXPECT_EQ(fresh.GetRoomMemberVoiceTime(std::nullopt), 0.0f);
        // Asking for an unknown id, or naming one in a no-audio event, adds no member to the
        // account.
        EXPECT_EQ(fresh.GetRoomMemberVoiceCount(), 1);
    }
}

TEST_F(GmeVoiceServiceTest, TheTalkTimeAccountOutlivesRoomsAndSignIns) {
    EnterR1();
    AdvanceTo(1.0);
    Audio(true, {"bob"});
    AdvanceTo(2.0);
    Audio(false, {"bob"});
    // Signing out and signing in as carol keep bob's second of talk, from 1.0 to 2.0, because the
    // account belongs to the service object and not to the session.
    ASSERT_TRUE(service->Uninit());
    SignIn("carol");
    EXPECT_FLOAT_EQ(service->GetRoomMemberVoiceTime("bob"), 1.0f);
    // An audio event without ids adds nobody, so the one member counted is bob.
    Audio(true, {});
    EXPECT_EQ(service->GetRoomMemberVoiceCount(), 1);
}

TEST_F(GmeVoiceServiceTest, ReplacingACallbackReleasesTheOldOneAndRemoveAllCallbacksReleasesAllInOrder) {
    auto recorder = std::make_shared<ReleaseRecorder>();
    VoiceCallbackRelease::Set(recorder);
    // Kept in a variable so that the second write passes the same callback. The lambda written
    // after it is a different one and causes the release.
    const EnterRoomCallback first = [](bool) {};
    service->set_OnEnterRoomCall(first);
    EXPECT_TRUE(recorder->released.empty());
    service->set_OnEnterRoomCall(first);
    EXPECT_TRUE(recorder->released.empty()) << "writing back the same callback keeps it";
    service->set_OnEnterRoomCall([](bool) {});
    EXPECT_EQ(recorder->released, (std::vector<std::string>{"enter"}));

    service->set_OnExitRoomCall([] {});
    service->set_OnAudioMembersCall([](bool, int32_t, std::vector<std::string>) {});
    service->set_OnRoomTypeChangedCall([](int32_t) {});
    // Forgets the earlier release, so that the list below holds just those of RemoveAllCallbacks.
    recorder->released.clear();
    service->RemoveAllCallbacks();
    EXPECT_EQ(recorder->released, (std::vector<std::string>{"enter", "exit", "audio", "type"}));
    EXPECT_TRUE(service->OnEnterRoomCall().IsNull());
    EXPECT_TRUE(service->OnExitRoomCall().IsNull());
    EXPECT_TRUE(service->OnAudioMembersCall().IsNull());
    EXPECT_TRUE(service->OnRoomTypeChangedCall().IsNull());
}

TEST_F(GmeVoiceServiceTest, OnDestroyAndTheDestructorTakeTheHandlersOffTheSdk) {
    // One service registers five handlers; a second one on the same SDK brings them to ten, and
    // leaving the inner scope takes off its own five.
    EXPECT_EQ(sdk->HandlerCount(), 5u);
    {
        GmeVoiceService second(sdk);
        EXPECT_EQ(sdk->HandlerCount(), 10u);
    }
    EXPECT_EQ(sdk->HandlerCount(), 5u);

    bool called = false;
    service->set_OnRoomTypeChangedCall([&](int32_t) { called = true; });
    service->OnDestroy();
    EXPECT_EQ(sdk->HandlerCount(), 0u);
    EXPECT_TRUE(service->OnRoomTypeChangedCall().IsNull());
    // Queued after OnDestroy, so the event finds neither a handler on the SDK nor a callback in
    // the service.
    sdk->QueueRoomTypeChanged(2);
    service->OnFrame();
    EXPECT_FALSE(called);
    // The destructor runs after OnDestroy has already taken the handlers off, and the count must
    // stay at zero.
    service.reset();
    EXPECT_EQ(sdk->HandlerCount(), 0u);
}

TEST_F(GmeVoiceServiceTest, DeviceOperationsAnswerWhatTheSdkAnswers) {
    SignIn();
    sdk->SetMicLevel(40);
    EXPECT_FALSE(service->IsMicOn());
    EXPECT_TRUE(service->EnableMic(true));
    EXPECT_TRUE(service->EnableSpeaker(true));
    EXPECT_TRUE(service->EnableAudioSend(true));
    // The result tells whether the SDK accepted the change, not the new state: turning receiving
    // off returns true.
    EXPECT_TRUE(service->EnableAudioRecv(false));
    EXPECT_TRUE(service->IsMicOn());
    EXPECT_TRUE(service->IsSpeakerOn());
    EXPECT_TRUE(service->IsAudioSendEnabled());
    EXPECT_FALSE(service->IsAudioRecvEnabled());
    EXPECT_EQ(service->GetMicLevel(), 40);
    EXPECT_EQ(service->GetSpeakerLevel(), 0);
    EXPECT_TRUE(service->SetMicVolume(150));
    // A refused volume leaves the old one in place, so the speaker still reads the fake's default
    // below.
    EXPECT_FALSE(service->SetSpeakerVolume(500));
    EXPECT_EQ(service->GetMicVolume(), 150);
    EXPECT_EQ(service->GetSpeakerVolume(), FakeVoiceChatSdk::kDefaultVolume);
    // The list starts with dave. Adding bob works, a null name and the unlisted carol are refused,
    // and removing dave leaves bob alone.
    sdk->SetBlockList({"dave"});
    EXPECT_TRUE(service->AddAudioBlackList("bob"));
    EXPECT_FALSE(service->AddAudioBlackList(std::nullopt));
    EXPECT_FALSE(service->RemoveAudioBlackList("carol"));
    EXPECT_TRUE(service->RemoveAudioBlackList("dave"));
    EXPECT_EQ(sdk->BlockList(), (std::set<std::string>{"bob"}));
    sdk->SetResult(Op::EnableMic, VoiceResult::NotInRoom);
    EXPECT_FALSE(service->EnableMic(false));

    int32_t type = -1;
    EXPECT_FALSE(service->TryGetRoomType(type)) << "no room";
    // On failure the output is overwritten with 0, so the -1 set before the call does not survive.
    EXPECT_EQ(type, 0);
    EXPECT_FALSE(service->ChangeRoomType(2));
    EXPECT_EQ(service->GetSDKVersion(), FakeVoiceChatSdk::kDefaultVersion);
    service->SetLogLevel(2, 1);
    EXPECT_EQ(sdk->LogLevelWrite(), 2);
    service->OnPause();
    EXPECT_TRUE(sdk->IsPaused());
    service->OnResume();
    EXPECT_FALSE(sdk->IsPaused());
}

TEST_F(GmeVoiceServiceTest, WithoutAVoiceSdkEveryOperationFails) {
    // The source is emptied before the service is made. Operations that need the SDK answer false,
    // while ExitRoom and Uninit answer true because there is nothing to undo, and a poll must
    // still be possible.
    VoiceChatSdkSource::ResetForTests();
    GmeVoiceService bare;
    EXPECT_FALSE(bare.Init(kAppId, kAuthKey, "alice"));
    EXPECT_FALSE(bare.Initialized());
    EXPECT_FALSE(bare.EnterRoom(kAppId, kAuthKey, "r1", 1));
    EXPECT_TRUE(bare.ExitRoom()) << "no room to leave";
    EXPECT_TRUE(bare.Uninit()) << "nobody signed in";
    EXPECT_FALSE(bare.EnableMic(true));
    EXPECT_FALSE(bare.SetMicVolume(10));
    EXPECT_FALSE(bare.AddAudioBlackList("bob"));
    EXPECT_FALSE(bare.ChangeRoomType(1));
    EXPECT_FALSE(bare.IsMicOn());
    EXPECT_EQ(bare.GetSDKVersion(), "");
    bare.OnFrame();
}

TEST_F(GmeVoiceServiceTest, TheLocatorMakesTheServiceOverTheInstalledSdkAndPollsItEachFrame) {
    auto* located = CSdk::Instance()->GetService<GmeVoiceService>("GME");
    ASSERT_NE(located, nullptr);
    bool entered = false;
    located->set_OnEnterRoomCall([&](bool ok) { entered = ok; });
    ASSERT_TRUE(located->Init(kAppId, kAuthKey, "alice"));
    ASSERT_TRUE(located->EnterRoom(kAppId, kAuthKey, "r1", 1));
    // The count is taken before the step, so a rise shows that the locator's frame pass reached
    // the service without the test calling OnFrame.
    const int polls = sdk->PollCount();
    frames.Step();
    EXPECT_GT(sdk->PollCount(), polls);
    EXPECT_TRUE(entered);
}

TEST_F(GmeVoiceServiceTest, NeitherTheKeyNorTheTicketReachALog) {
    sdk->AcceptAuthKey(kAuthKey);
    auto* located = CSdk::Instance()->GetService<GmeVoiceService>("GME");
    ASSERT_NE(located, nullptr);
    // A failing callback: the locator's pass logs the failure.
    located->set_OnEnterRoomCall([](bool) { throw System::InvalidOperationException("callback failed"); });
    ASSERT_TRUE(located->Init(kAppId, kAuthKey, "alice"));
    ASSERT_TRUE(located->EnterRoom(kAppId, kAuthKey, "r1", 1));
    frames.Step();
    // Thrown straight to the test, not through the locator's pass, by a call that carries the key.
    EXPECT_THROW(located->EnterRoom("not a number", kAuthKey, "r2", 1), System::FormatException);
    ASSERT_TRUE(located->Uninit());
    frames.Step();

    // Without a logged failure the loop below would have nothing to search and would pass without
    // proving anything.
    ASSERT_GT(capture.Count(KilnEngine::LogType::Exception) + capture.Count(KilnEngine::LogType::Error), 0u)
        << "the failure was logged";
    const std::vector<uint8_t> buffer = FakeVoiceChatSdk::ExpectedAuthBuffer(1400123, "r1", "alice", kAuthKey);
    // The ticket could be written to a log as hex or as raw bytes, so both forms are searched for,
    // in the message and in the stack trace of each entry.
    const std::string hex = System::Security::Hash::ToHexLower(buffer);
    const std::string raw(buffer.begin(), buffer.end());
    for (const KilnEngine::LogEntry& entry : capture.Entries()) {
        for (const std::string& text : {entry.condition, entry.stackTrace}) {
            EXPECT_EQ(text.find(kAuthKey), std::string::npos) << text;
            EXPECT_EQ(text.find(hex), std::string::npos) << text;
            EXPECT_EQ(text.find(raw), std::string::npos) << text;
        }
    }
}

} // namespace
