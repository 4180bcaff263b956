// CustomSdk.GmeVoiceService as a Lua script drives it: found through the
// locator, a room session on the fake voice-chat SDK, the callbacks as Lua
// functions (released when replaced or removed), the out placeholder of
// TryGetRoomType, and what stays out of Lua.

#include "luabind/BindingTestSupport.h"

#include "client/sdk/CSdk.h"
#include "client/sdk/GmeVoiceService.h"
#include "foundation/manager/ManagerBuilder.h"
#include "platform/voice/FakeVoiceChatSdk.h"
#include "platform/voice/VoiceChatCodes.h"
#include "platform/voice/VoiceChatSdkSource.h"

#include "kiln/engine/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using KilnEngine::Voice::FakeVoiceChatSdk;
namespace VoiceEndpointEvent = KilnEngine::Voice::VoiceEndpointEvent;

class GmeVoiceServiceBindingTest : public BindingTests::BindingTest {
protected:
    // The fake SDK is installed and told its key before the script asks for the service. Run
    // returns the error text, so an empty string means success. The checks here are EXPECT because
    // a constructor cannot use ASSERT.
    GmeVoiceServiceBindingTest() {
        KilnEngine::Voice::VoiceChatSdkSource::Set(sdk);
        sdk->AcceptAuthKey("voice-key");
        EXPECT_EQ(Run("voice = CustomSdk.CSdk.Instance:GetService('IVoiceService', 'GME')"), "");
    }
    ~GmeVoiceServiceBindingTest() override {
        // The service holds Lua functions: the locator (and its services) go before the state.
        KilnEngine::Object::DestroyImmediate(ManagerBuilder::ManagerGo());
    }

    // Made by its initializer, which runs before the constructor body that hands it to the source.
    std::shared_ptr<FakeVoiceChatSdk> sdk = std::make_shared<FakeVoiceChatSdk>();
};

TEST_F(GmeVoiceServiceBindingTest, AScriptRunsARoomSession) {
    // The callbacks append to seen, so the later checks compare order as well as content. The ids
    // arrive as a host array, indexed from 0 and with a Length, not as a Lua table. No frame has
    // passed at the last assert, so the room is still being entered.
    ASSERT_EQ(Run("seen = {}\n"
                  "local function note(text) seen[#seen + 1] = text end\n"
                  "voice.OnEnterRoomCall = function(ok) note('enter ' .. tostring(ok)) end\n"
                  "voice.OnExitRoomCall = function() note('exit') end\n"
                  "voice.OnRoomTypeChangedCall = function(t) note('type ' .. t) end\n"
                  "voice.OnAudioMembersCall = function(has, count, ids)\n"
                  "  note((has and 'audio ' or 'silent ') .. count .. ' ' .. ids[0] .. '/' .. ids.Length)\n"
                  "end\n"
                  "assert(voice:Init('1400123', 'voice-key', 'alice'))\n"
                  "assert(voice.Initialized and voice.OpenId == 'alice')\n"
                  "assert(voice:EnterRoom('1400123', 'voice-key', 'r1', 1))\n"
                  "assert(voice.IsRoomEntering)"),
              "");
    frames.Step();
    EXPECT_EQ(Result("return table.concat(seen, ',')"), "enter true");
    EXPECT_EQ(Result("return tostring(voice:IsRoomEntered('r1')) .. voice:GetRoomId() .. tostring(voice.IsRoomEntering)"),
              "truer1false");
    // The nil fills the place of the out parameter; its value comes back as a second result, here
    // the type 1 given to EnterRoom.
    EXPECT_EQ(Result("local ok, t = voice:TryGetRoomType(nil) return tostring(ok) .. ',' .. t"), "true,1");

    // A speaker volume of 120 is accepted while a microphone volume of 999 must be refused with
    // false, not raise an error.
    ASSERT_EQ(Run("assert(voice:ChangeRoomType(2))\n"
                  "assert(voice:EnableMic(true) and voice:EnableSpeaker(true))\n"
                  "assert(voice:SetSpeakerVolume(120) and not voice:SetMicVolume(999))\n"
                  "assert(voice:AddAudioBlackList('mallory'))\n"
                  "voice:SetLogLevel(2, 1)"),
              "");
    sdk->SetMicLevel(33);
    // Both members start speaking here and bob alone stops after the ten steps. His time then
    // reads 1.0, and the member count stays 2 although he has gone silent.
    sdk->QueueEndpointsUpdated(VoiceEndpointEvent::MemberHasAudio, {"bob", "carol"});
    frames.Step(10);
    sdk->QueueEndpointsUpdated(VoiceEndpointEvent::MemberHasNoAudio, {"bob"});
    frames.Step();
    EXPECT_EQ(Result("return table.concat(seen, ',')"), "enter true,type 2,audio 2 bob/2,silent 1 bob/1");
    EXPECT_EQ(Result("return string.format('%.1f %d', voice:GetRoomMemberVoiceTime('bob'), "
                     "voice:GetRoomMemberVoiceCount())"),
              "1.0 2");
    // A nil member name gives a time of 0 and no error.
    EXPECT_EQ(Result("return voice:GetRoomMemberVoiceTime(nil) .. ',' .. voice:GetMicLevel() .. ',' .. "
                     "voice:GetSpeakerVolume() .. ',' .. tostring(voice:IsMicOn())"),
              "0,33,120,true");
    EXPECT_EQ(sdk->BlockList().count("mallory"), 1u);
    // The script passed (2, 1); the write level is the first of the two.
    EXPECT_EQ(sdk->LogLevelWrite(), 2);

    ASSERT_EQ(Run("assert(voice:ExitRoom())"), "");
    frames.Step();
    EXPECT_EQ(Result("return seen[#seen]"), "exit");
    EXPECT_EQ(Result("return tostring(voice:Uninit()) .. tostring(voice.Initialized) .. tostring(voice.OpenId)"),
              "truefalsenil");
}

TEST_F(GmeVoiceServiceBindingTest, ABadApplicationIdIsAnErrorForTheScriptAndChangesNothing) {
    ASSERT_EQ(Run("assert(voice:Init('1400123', 'voice-key', 'alice'))\n"
                  "assert(voice:EnterRoom('1400123', 'voice-key', 'r1', 1))"),
              "");
    frames.Step();
    ASSERT_TRUE(sdk->IsRoomEntered());
    // The id has two letters O where the digits 0 belong, so it fails to parse as a number.
    const std::string error = Run("voice:EnterRoom('14OO123', 'voice-key', 'r2', 1)");
    EXPECT_NE(error.find("Input string was not in a correct format"), std::string::npos) << error;
    // The auth key was an argument of the failing call and must not leak into the message the
    // script sees.
    EXPECT_EQ(error.find("voice-key"), std::string::npos) << error;
    // The room entered before is kept: the failed call neither left r1 nor began to enter r2.
    EXPECT_EQ(Result("return tostring(voice:IsRoomEntered('r1')) .. tostring(voice.IsRoomEntering)"), "truefalse");
}

TEST_F(GmeVoiceServiceBindingTest, RemoveAllCallbacksLeavesNoLiveLuaReference) {
    // The table's values are weak, so it does not keep the functions alive: an entry disappears
    // once nothing else holds the function and a collection has run.
    ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'})\n"
                  "local function keep(f) weak[#weak + 1] = f return f end\n"
                  "voice.OnEnterRoomCall = keep(function(ok) end)"),
              "");
    // The baseline already includes the first OnEnterRoomCall function, which the sums below
    // depend on.
    const size_t before = state->LiveReferenceCount();
    ASSERT_EQ(Run("local function keep(f) weak[#weak + 1] = f return f end\n"
                  "voice.OnEnterRoomCall = keep(function(ok) end)\n"
                  "voice.OnExitRoomCall = keep(function() end)\n"
                  "voice.OnAudioMembersCall = keep(function(has, count, ids) end)\n"
                  "voice.OnRoomTypeChangedCall = keep(function(t) end)\n"
                  "collectgarbage('collect')"),
              "");
    // One reference goes with the replaced function and four come in: before - 1 + 4 = before + 3.
    EXPECT_EQ(state->LiveReferenceCount(), before + 3) << "the replaced one was let go of, four are held";
    // Five functions went into the weak table and the replaced one was collected. They are counted
    // with pairs because a table with holes has no dependable length.
    EXPECT_EQ(Result("local n = 0 for _ in pairs(weak) do n = n + 1 end return n"), "4");

    ASSERT_EQ(Run("voice:RemoveAllCallbacks()\n"
                  "collectgarbage('collect') collectgarbage('collect')"),
              "");
    // One less than the baseline, as the function counted there was replaced and its successor is
    // now removed too.
    EXPECT_EQ(state->LiveReferenceCount(), before - 1);
    EXPECT_EQ(Result("return next(weak) == nil"), "true");
    EXPECT_EQ(Result("return tostring(voice.OnEnterRoomCall) .. tostring(voice.OnExitRoomCall) .. "
                     "tostring(voice.OnAudioMembersCall) .. tostring(voice.OnRoomTypeChangedCall)"),
              "nilnilnilnil");
}

TEST_F(GmeVoiceServiceBindingTest, TheAuthBufferAndTheBookkeepingStayOutOfLua) {
    EXPECT_EQ(Result("return tostring(voice.GetAuthBuffer) .. tostring(voice.SetMemberVoiceTime)"), "nilnil");
    EXPECT_EQ(Result("return type(CustomSdk.GmeVoiceService.New)"), "function");
    EXPECT_EQ(Result("return tostring(System.Action_bool_int_stringArray ~= nil)"), "true");
    // The colon passes the object itself, which is the one argument counted here. The out
    // parameter needs a placeholder, as in the nil passed by the room session test.
    EXPECT_NE(Run("voice:TryGetRoomType()").find("no overload for method takes '1' arguments"), std::string::npos);
}

} // namespace
