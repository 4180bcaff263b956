// The mini-game host facades from a script: every default without a host,
// then over the fake host - events reaching fields and handlers, answers
// that never come, answers of the wrong kind, and file names that would
// leave the host's file root.

#include "BindingTestSupport.h"

#include "client/minigame/douyin/DYSdk.h"
#include "client/minigame/wechat/WXSdk.h"
#include "platform/minigame/FakeMiniGameHost.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using KilnEngine::LogType;
using KilnEngine::MiniGame::FakeMiniGameHost;
using KilnEngine::MiniGame::HostValue;
using Sdk::DouYin::DYSdk;
using Sdk::Wechat::WXSdk;

// Both facades keep their host, events and fields in static storage, so what one test installs
// would leak into the next. The fixture therefore resets them on the way in and on the way out.
class MiniGameBindingTest : public BindingTests::BindingTest {
protected:
    MiniGameBindingTest() : frames(0.1f) {
        WXSdk::ResetForTests();
        DYSdk::ResetForTests();
    }
    // This body runs before the members and the base fixture are torn down, so the facades are
    // reset while the hosts, the log capture and the Lua state still exist.
    ~MiniGameBindingTest() override {
        WXSdk::ResetForTests();
        DYSdk::ResetForTests();
    }

    KilnEngine::FrameDriver frames;
    // The tests count entries by type and, with a second argument, by the operation named in the
    // text.
    KilnEngine::LogCapture logs;
    // Shared because SetHost hands the same object to a facade while the test keeps it to script
    // answers, raise events and read the recorded calls. A host has no effect until SetHost is
    // called.
    std::shared_ptr<FakeMiniGameHost> host = std::make_shared<FakeMiniGameHost>();
};

TEST_F(MiniGameBindingTest, WithoutAHostEveryOperationGivesItsDefault) {
    // The expression is pasted after "return ", so it has to be a single Lua expression. A row
    // that needs statements wraps them in a function called on the spot, as the Rec.Enable write
    // does.
    struct Case {
        const char* expression;
        const char* expected;
    };
    // An empty expected text and "nil" are different defaults: GetWechatVersion gives an empty
    // string, GetDeviceOS gives nothing. The Init and SetHost rows read as nil because scripts
    // can't reach those names, though SetHost exists in C++. Writing true to Rec.Enable raises no
    // error but still reads back false.
    const Case cases[] = {
        {"WX.GetLaunchQueryInfo()", "{}"},
        {"WX.GetLaunchInfo()", "nil"},
        {"WX.GetRawOperatingSystem()", "nil"},
        {"WX.GetNetworkType()", "Unknown"},
        {"WX.GetNetworkType()", "Unknown"},
        {"WX.GetDeviceOS()", "nil"},
        {"WX.GetDeviceType()", "unknow"},
        {"WX.GetWechatVersion()", ""},
        {"WX.IsWechatVersionGreaterOrEqual('1.0.0')", "false"},
        {"WX.IsSdkVersionGreaterOrEqual('1.0.0')", "false"},
        {"WX.GetOperationSystem() == EWebGLOperatingSystem.Unknow", "true"},
        {"WX.IsDXT5Platform()", "false"},
        {"WX.IsSupportVideoPlayer()", "false"},
        {"WX.SaveTexture(nil, 'a.png', true)", "nil"},
        {"WX.SaveFile('a.bin', 'bytes', true)", "nil"},
        {"WX.SaveFile('a.bin', 'bytes')", "nil"},
        {"WX.CreateGameClubButton('{}')", "nil"},
        {"WX.OpenId", "nil"},
        {"WX.UnionId", "nil"},
        {"WX.BASIC_SDK_VER_SUPPORT_FROM", "2.30.0"},
        {"WX.Init", "nil"},
        {"WX.SetHost", "nil"},
        {"DY.GetLaunchQueryInfo()", "{}"},
        {"DY.GetLaunchInfo()", "nil"},
        {"DY.GetRawOperatingSystem()", "nil"},
        {"DY.GetAppHost()", "nil"},
        {"DY.GetNetworkType()", "Unknown"},
        {"DY.GetDeviceOS()", "nil"},
        {"DY.GetDeviceType()", "unknow"},
        {"DY.IsDouyinIDE()", "false"},
        {"DY.JudgeDevicePerformance()", "0"},
        {"DY.GetDYVersion()", ""},
        {"DY.IDYVersionGreaterOrEqual('1.0.0')", "false"},
        {"DY.IsSdkVersionGreaterOrEqual('1.0.0')", "false"},
        {"DY.GetOperationSystem() == EWebGLOperatingSystem.Unknow", "true"},
        {"DY.IsSupportVideoPlayer()", "true"},
        {"DY.IsDouyinHost(true)", "false"},
        {"DY.IsDouyinHost(false)", "false"},
        {"DY.SaveFile('a.bin', 'bytes', false)", "nil"},
        {"DY.SaveTexture(nil, 'a.png', false)", "nil"},
        {"DY.onShowParams", "nil"},
        {"DY.onShowLaunchFrom", "nil"},
        {"DY.onShowLocation", "nil"},
        {"DY.cacheIsSupportSideBar", "false"},
        {"DY.OpenId", "nil"},
        {"DY.BASIC_SDK_VER_SUPPORT_FROM", "2.30.0"},
        {"DY.Init", "nil"},
        {"Rec.Enable", "false"},
        {"(function() Rec.Enable = true return Rec.Enable end)()", "false"},
        {"Rec.GetRecordState()", "0"},
        {"Rec.GetShareState()", "0"},
        {"Rec.GetRecordDuration()", "0"},
        {"WxInfo.New():TryGetQuery('k')", "nil"},
        {"WxInfo.New():HasQuery('k')", "false"},
        {"WxInfo.New():GetScene()", "0"},
        {"WxInfo.New():GetChatType()", "0"},
        {"WxInfo.New():HasRefExtraData('k')", "false"},
        {"WxInfo.New():GetLiveFeedId()", "nil"},
        {"DyInfo.New():TryGetReference('k')", "nil"},
        {"DyInfo.New():HasExtraData('k')", "false"},
        {"DyInfo.New():GetLaunchFrom()", "nil"},
        {"DyInfo.New():GetIsSticky()", "false"},
    };
    // The short names are globals because every Run and Result call is a chunk of its own, and a
    // local would be gone by the next one. An empty text from Run means the chunk raised no error.
    ASSERT_EQ(Run("WX = Sdk.Wechat.WXSdk DY = Sdk.DouYin.DYSdk "
                  "Rec = require 'Sdk.DouYin.DYVideoRecorder' and Sdk.DouYin.DYVideoRecorder "
                  "require 'Sdk.Wechat.WxLanuchInfo' WxInfo = Sdk.Wechat.WxLanuchInfo "
                  "require 'Sdk.DouYin.DYLanuchInfo' DyInfo = Sdk.DouYin.DYLanuchInfo"),
              "");
    for (const Case& c : cases) EXPECT_EQ(Result(std::string("return ") + c.expression), c.expected) << c.expression;

    // Callbacks: IsSupportSideBar answers at once, the others never.
    ASSERT_EQ(Run("calls = {} local function mark(name) return function(...) calls[#calls + 1] = name end end "
                  "DY.IsSupportSideBar(function(s) calls[#calls + 1] = 'bar:' .. tostring(s) end) "
                  "WX.JudgeDevicePerformance(mark('judge')) WX.OpenPage('p', mark('open')) "
                  "WX.SaveFileAsync('a', 'b', true, mark('save')) WX.ShowPage('l', nil, mark('show')) "
                  "WX.OnTouchEnd(mark('touch')) WX.RegisterPageEvent('l', 'e', mark('page')) "
                  "DY.ShareAppMessage('{}', mark('share')) DY.Subscribe({'t'}, mark('sub')) "
                  "DY.NavigateToScene('{}', mark('nav')) DY.GetFeedData(1, 'c', mark('feed')) "
                  "DY.Authorize('s', mark('auth')) DY.OnShareAppMessage(function(a, b) return 'x' end, mark('menu')) "
                  "Rec.StartRecord(true, 10, mark('rec')) DY.Vibrate(15) DY.SetTargetFrameRate(60) "
                  "local video = Sdk.Wechat.WXVedio.New() video.videoEndCallback = mark('end') "
                  "video:Create('https://v.example/a.mp4') video:DestroyVideo()"),
              "");
    // Each mark closure appends its own name when called, so a stray callback would show up by
    // name in the joined list. The side bar answer is there before a single frame has run.
    EXPECT_EQ(Result("return table.concat(calls, ' ')"), "bar:false");
    // Gives a callback that was put off to a later frame the time to arrive; the list must come
    // out the same as before.
    frames.Step(5);
    EXPECT_EQ(Result("return table.concat(calls, ' ')"), "bar:false");
    // The script above asked for 60, so 30 shows that the request was not recorded either.
    EXPECT_EQ(DYSdk::_lastPreferredFrameRate, 30) << "nothing changes without a host";
    // Having no host is an ordinary state, not a failure, so none of the calls above may log an
    // error.
    EXPECT_EQ(logs.Count(LogType::Error), 0u);
    EXPECT_EQ(logs.Count(LogType::Exception), 0u);
}

TEST_F(MiniGameBindingTest, AShowEventFillsTheFieldsAndRaisesOnce) {
    WXSdk::SetHost(host);
    // Each facade gets a fake of its own here, so an event raised on one can't be counted for the
    // other.
    auto douyin = std::make_shared<FakeMiniGameHost>();
    DYSdk::SetHost(douyin);
    // The two handlers are used differently: the first is assigned a plain function, the second is
    // an event object that takes listeners.
    ASSERT_EQ(Run("wxShows, dyShows = 0, 0 "
                  "Sdk.Wechat.WXSdk.OnMiniGameShowHandler = function() wxShows = wxShows + 1 end "
                  "Sdk.DouYin.DYSdk.OnMiniGameShowHandler:AddListener(function() dyShows = dyShows + 1 end)"),
              "");
    // Hiding comes first so that the flags really turn true; otherwise the false values after the
    // show would prove nothing.
    host->Raise("hide");
    douyin->Raise("hide");
    EXPECT_TRUE(WXSdk::_miniGameHidden);
    EXPECT_TRUE(DYSdk::_miniGameHidden);

    host->Raise("show", {"scene=1001"});
    // The three arguments go by position into onShowParams, onShowLaunchFrom and onShowLocation.
    douyin->Raise("show", {"q=1", "homepage", "sidebar_card"});
    // One each also means that the hide events above did not call the show handlers.
    EXPECT_EQ(Result("return wxShows .. ' ' .. dyShows"), "1 1");
    EXPECT_FALSE(WXSdk::_miniGameHidden);
    EXPECT_FALSE(DYSdk::_miniGameHidden);
    EXPECT_EQ(Result("local DY = Sdk.DouYin.DYSdk return DY.onShowParams .. '|' .. DY.onShowLaunchFrom .. '|' .. "
                     "DY.onShowLocation"),
              "q=1|homepage|sidebar_card");

    // Only the facade's own kind of event can take the handler's place; nil clears it.
    EXPECT_NE(Run("Sdk.DouYin.DYSdk.OnMiniGameShowHandler = KilnEngine.Events.KilnEvent.New()"), "");
    // The refused assignment leaves the old event in place, and the count of 2 further down shows
    // that its listener is still attached.
    EXPECT_EQ(Result("return tostring(Sdk.DouYin.DYSdk.OnMiniGameShowHandler ~= nil)"), "true");

    // A show without a location keeps it null.
    douyin->Raise("show", {"q=2", "feed", HostValue()});
    // The location held sidebar_card from the show before, so nil means the field was overwritten
    // and not just left alone.
    EXPECT_EQ(Result("return tostring(Sdk.DouYin.DYSdk.onShowLocation) .. ' ' .. dyShows"), "nil 2");
}

TEST_F(MiniGameBindingTest, NoAnswerMeansNoCallbackAndALateAnswerComesOnce) {
    WXSdk::SetHost(host);
    // Three kinds of waiting are set up: OpenPage is told to stay silent, the privacy request
    // answers late, and JudgeDevicePerformance has no scripted answer at all.
    host->NeverAnswer("OpenPage");
    // The last argument is the delay in frames: after Step(2) the counter is still 0, and the
    // third frame makes it 1.
    host->Answer("RequirePrivacyAuthorize", HostValue(true), 3);
    ASSERT_EQ(Run("opened, authorized = nil, 0 "
                  "Sdk.Wechat.WXSdk.OpenPage('pages/club', function(ok) opened = ok end) "
                  "Sdk.Wechat.WXSdk.RequirePrivacyAuthorize(function(ok) authorized = authorized + 1 end) "
                  "Sdk.Wechat.WXSdk.JudgeDevicePerformance(function(score) judged = score end)"),
              "");
    frames.Step(2);
    EXPECT_EQ(Result("return authorized"), "0");
    frames.Step();
    EXPECT_EQ(Result("return authorized"), "1");
    frames.Step(10);
    // Ten more frames leave the counter at 1, so the answer is delivered once and not again on
    // later frames.
    EXPECT_EQ(Result("return tostring(opened) .. ' ' .. authorized .. ' ' .. tostring(judged)"), "nil 1 nil");
    // The call did reach the host, so the silence is the host's and not a call dropped on the way.
    EXPECT_EQ(host->CallCount("OpenPage"), 1u);
    // Relies on OpenPage being the first call in the script. The callback is not among the
    // recorded arguments.
    EXPECT_EQ(host->Calls().front().Args, (KilnEngine::MiniGame::HostArgs{"pages/club"}));
}

TEST_F(MiniGameBindingTest, AnIllTypedAnswerGivesTheDefaultWithOneErrorLog) {
    DYSdk::SetHost(host);
    host->Answer("GetLaunchQueryInfo", HostValue(42));
    host->Answer("GetAppHost", HostValue(true));
    // The callback takes a code and a text, but the second item is a number. The whole answer is
    // dropped, so scanned stays nil although the code alone would have been usable.
    host->Answer("ScanQRCode", HostValue::List({HostValue(0), HostValue(7)}));
    ASSERT_EQ(Run("DY = Sdk.DouYin.DYSdk "
                  "first, second = DY.GetLaunchQueryInfo(), DY.GetLaunchQueryInfo() "
                  "DY.ScanQRCode(function(code, text) scanned = code end)"),
              "");
    frames.Step(3);
    // Two defaults of "{}" joined give "{}{}". IsDouyinHost falls back to false because it gets
    // the host name through GetAppHost.
    EXPECT_EQ(Result("return first .. second .. ' ' .. tostring(DY.IsDouyinHost(true)) .. ' ' .. tostring(scanned)"),
              "{}{} false nil");
    // The script asked twice, yet one entry is expected: the same complaint isn't repeated for
    // each call.
    EXPECT_EQ(logs.Count(LogType::Error, "DYSdk.GetLaunchQueryInfo"), 1u);
    EXPECT_EQ(logs.Count(LogType::Error, "DYSdk.GetAppHost"), 1u);
    EXPECT_EQ(logs.Count(LogType::Error, "DYSdk.ScanQRCode"), 1u);

    // A proper answer is used at once, so the earlier bad one isn't remembered. The same name then
    // gives true or false depending on the argument.
    host->Answer("GetAppHost", "douyin_web");
    EXPECT_EQ(Result("return tostring(DY.IsDouyinHost(true)) .. ' ' .. tostring(DY.IsDouyinHost(false))"),
              "true false");
}

TEST_F(MiniGameBindingTest, LaunchRecordsVideosAndTheRecorderGoThroughTheHost) {
    WXSdk::SetHost(host);
    auto douyin = std::make_shared<FakeMiniGameHost>();
    DYSdk::SetHost(douyin);
    // A true answer makes GetLaunchInfo return a record object. The record's methods then ask the
    // host again, under the record's own class name.
    host->Answer("GetLaunchInfo", true);
    host->Answer("WxLanuchInfo.TryGetQuery", "room-7");
    host->Answer("WxLanuchInfo.GetScene", 1044);
    // The 5 identifies the video: the videoEnded event raised below carries the same number and so
    // finds this object's callback.
    host->Answer("WXVedio.Create", 5);
    douyin->Answer("GetLaunchInfo", true);
    douyin->Answer("DYLanuchInfo.GetLaunchFrom", "homepage");
    douyin->Answer("DYVideoRecorder.GetRecordDuration", 12);
    // The list is spread over the callback's parameters two frames later, giving "0:started".
    douyin->Answer("DYVideoRecorder.StartRecord", HostValue::List({0, "started"}), 2);
    ASSERT_EQ(Run("require 'Sdk.Wechat.WxLanuchInfo' require 'Sdk.DouYin.DYLanuchInfo' "
                  "require 'Sdk.DouYin.DYVideoRecorder' "
                  "local wx = Sdk.Wechat.WXSdk.GetLaunchInfo() "
                  "launch = wx:TryGetQuery('room') .. ' ' .. wx:GetScene() .. ' ' .. "
                  "Sdk.DouYin.DYSdk.GetLaunchInfo():GetLaunchFrom() "
                  "video = Sdk.Wechat.WXVedio.New() ended = 0 "
                  "video.videoEndCallback = function() ended = ended + 1 end "
                  "video:Create('https://v.example/intro.mp4') "
                  "local rec = Sdk.DouYin.DYVideoRecorder "
                  "rec.StartRecord(true, 30, function(code, text) recorded = code .. ':' .. text end) "
                  "duration = rec.GetRecordDuration()"),
              "");
    EXPECT_EQ(Result("return launch"), "room-7 1044 homepage");
    host->Raise("videoEnded", {5});
    frames.Step(2);
    EXPECT_EQ(Result("return ended .. ' ' .. recorded .. ' ' .. duration"), "1 0:started 12");
    // Create is the last call the script makes on this host, hence back().
    EXPECT_EQ(host->Calls().back().Args, (KilnEngine::MiniGame::HostArgs{"https://v.example/intro.mp4"}));
    // Calls on this host run GetLaunchInfo, GetLaunchFrom, StartRecord, GetRecordDuration, so
    // index 2 is StartRecord. A new host call in the script before it would shift the index.
    EXPECT_EQ(douyin->Calls().at(2).Args, (KilnEngine::MiniGame::HostArgs{true, 30}));
}

TEST_F(MiniGameBindingTest, SaveFileKeepsNamesInsideTheHostsFileRoot) {
    WXSdk::SetHost(host);
    ASSERT_EQ(Run("WX = Sdk.Wechat.WXSdk"), "");
    // The names climb at the front, start at the root, climb after going down, end on the root
    // itself, are empty, or use a backslash. The last one is unescaped twice, by C++ and by Lua,
    // and arrives as two dots, one backslash and x.
    for (const char* name : {"../x", "/etc/x", "a/../../x", "a/..", "", "..\\\\x"}) {
        EXPECT_EQ(Result(std::string("return WX.SaveFile('") + name + "', 'data', true)"), "nil") << name;
    }
    // The chunk returns 1 only to give Result a value; what matters is asyncPath, which was not
    // set before.
    EXPECT_EQ(Result("WX.SaveFileAsync('../x', 'data', true, function(p) asyncPath = p end) return 1"), "1");
    frames.Step(2);
    EXPECT_EQ(Result("return tostring(asyncPath)"), "nil");
    // Zero calls mean that the names are refused in the facade, before the host is asked.
    EXPECT_EQ(host->CallCount("SaveFile"), 0u);
    EXPECT_EQ(host->CallCount("SaveFileAsync"), 0u);
    EXPECT_TRUE(host->Files().empty());
    // Six names from the loop and the one asynchronous call make seven, so the asynchronous
    // refusal is counted under this text too.
    EXPECT_EQ(logs.Count(LogType::Error, "WXSdk.SaveFile"), 7u);

    // A name inside the root is saved, text and bytes alike.
    EXPECT_EQ(Result("return WX.SaveFile('saves/slot1.txt', 'hello', false)"), "minigame://usr/saves/slot1.txt");
    EXPECT_EQ(Result("return tostring(WX.SaveFile('saves/slot1.txt', 'again', false))"), "nil")
        << "no overwrite without the flag";
    EXPECT_EQ(Result("return WX.SaveFile('saves/slot1.txt', 'again', true)"), "minigame://usr/saves/slot1.txt");
    // Files are keyed by the full path that SaveFile returned, not by the short name the script
    // passed.
    const auto& saved = host->Files().at("minigame://usr/saves/slot1.txt");
    // The refused second write left no trace, and the third replaced the whole content instead of
    // adding to it.
    EXPECT_EQ(std::string(saved.begin(), saved.end()), "again");
}

} // namespace
