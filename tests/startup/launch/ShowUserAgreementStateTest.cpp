// The user agreement state on a fake clock: the iOS tracking-authorisation
// requests and their reports, and the agreement step's outcomes.

#include "startup/launch/states/ShowUserAgreementState.h"

#include "startup/launch/LaunchMachine.h"
#include "startup/launch/states/CheckAppUpgradeState.h"

#include "startup/launch/LaunchFlowTestSupport.h"

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>
#include <tuple>

namespace LaunchTests {
namespace {

using KilnEngine::RuntimePlatform;
using Launch::ShowUserAgreementState;
using ::testing::ElementsAreArray;

// A device facade with a scripted tracking status and request answers, and
// a protocol page with a scripted answer.
class ScriptedDevice : public Foundation::Seams::NeutralSdkFacades {
public:
    using Answer = std::tuple<int, int, int>; // code, subCode, status

    // Read from the scripted field, so a test has to set it before the machine starts.
    int GetTrackingAuthorizationStatus() override { return status; }
    // Answers within the call itself, so the state must cope with its callback running before the
    // request has returned.
    void ShowAuthorizeIDFAView(AuthorizeCallback callback) override {
        requestTimes.push_back(KilnEngine::Time::time());
        // The last scripted answer repeats. With one answer, the second request gives min(2, 1) -
        // 1 = 0, the same entry again. The time is recorded first, so the count is at least 1
        // here. An empty list makes at() throw, so it fits only cases in which no request is
        // expected.
        const Answer answer = answers.at(std::min(requestTimes.size(), answers.size()) - 1);
        callback.Invoke(std::get<0>(answer), std::get<1>(answer), std::get<2>(answer));
    }
    void ShowHomePage(HomePageCallback callback) override {
        ++homePageShown;
        callback.Invoke(homePageCode, 0, homePageAccepted, 1);
    }
    void Exit() override { ++exits; }

    int status = 0;
    std::vector<Answer> answers{{0, 0, 0}};
    std::vector<float> requestTimes;
    int homePageCode = 0;
    bool homePageAccepted = true;
    int homePageShown = 0;
    int exits = 0;
};

class UserAgreementTest : public LaunchFlowTest {
protected:
    // The device is installed before any test body runs, so the state finds it as soon as the
    // machine starts. Telemetry is enabled here because the tracking table reads its expectations
    // from the recorded reports.
    UserAgreementTest() {
        device = std::make_shared<ScriptedDevice>();
        Foundation::Seams::SdkFacades::Set(device);
        AppConst::UpdateMode = true;
        EnableTelemetry();
    }
    // Has to be called before Run(), because the state acts on platform and market as soon as the
    // machine starts.
    void Use(RuntimePlatform platform, bool abroad) {
        Configure(platform, false);
        UseConfig(true, abroad);
    }
    // Starts the machine and runs a few seconds of frames.
    void Run() {
        machine = Launch::LaunchMachine::Start(nullptr);
        // Long enough for the first request, the second one a second later, and further ones if
        // the state wrongly went on asking.
        frames.StepSeconds(4.0);
    }
    // In update mode the agreement hands over to the version check, the first
    // network state; without web addresses it stops there at its alert.
    bool WentOn() const { return machine->Current()->Is<Launch::CheckAppUpgradeState>(); }

    std::shared_ptr<ScriptedDevice> device;
    // Declared after device, so it is destroyed first and the states go away while this fixture
    // still holds the scripted device.
    std::unique_ptr<FSMing::FSM> machine;
};

// One expected show_idfa_end record. count is the number of the request, starting at 1, and status
// is the one passed to the callback, not the one read at the start.
struct IdfaEnd {
    int result;
    int status;
    int count;
    std::string msg;
};

struct TrackingCase {
    const char* name;
    int status;
    std::vector<ScriptedDevice::Answer> answers;
    // Also fixes how many requests are expected, as each request ends in one record. An empty list
    // means the user must not be asked at all.
    std::vector<IdfaEnd> ends;
    friend std::ostream& operator<<(std::ostream& out, const TrackingCase& c) { return out << c.name; }
};

class TrackingTable : public UserAgreementTest, public ::testing::WithParamInterface<TrackingCase> {};

// The status query decides whether to ask, and the answer whether to ask again. Times, begin
// record, end records and the next state are then checked together, since a mistake in the retry
// shows in several of them.
TEST_P(TrackingTable, AsksAtMostTwiceASecondApartThenGoesOn) {
    const TrackingCase& c = GetParam();
    Use(RuntimePlatform::IPhonePlayer, false);
    device->status = c.status;
    device->answers = c.answers;
    Run();

    ASSERT_EQ(device->requestTimes.size(), c.ends.size());
    for (size_t i = 1; i < device->requestTimes.size(); ++i) {
        // The tolerance is one frame and a little rounding, because the timer can only be noticed
        // when a frame runs.
        EXPECT_NEAR(device->requestTimes[i] - device->requestTimes[i - 1],
                    ShowUserAgreementState::IDFA_TIMER_DURATION_SECONDS, kFrameSeconds + 1e-3);
    }
    const std::vector<System::Json::ordered_json> begins = CustomData("show_idfa_begin");
    // One begin record per launch, not per request: two requests still give one, and so does a
    // status that leads to no request.
    ASSERT_EQ(begins.size(), 1u);
    // The fallback -12345 is no status used in the table, so a record without the member fails. A
    // fallback of -1 would pass unnoticed in the status_query_failed case.
    EXPECT_EQ(begins[0].value("status", -12345), c.status) << begins[0].dump();
    const std::vector<System::Json::ordered_json> ends = CustomData("show_idfa_end");
    ASSERT_EQ(ends.size(), c.ends.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ends[i].value("result", -1), c.ends[i].result) << ends[i].dump();
        EXPECT_EQ(ends[i].value("status", -12345), c.ends[i].status);
        EXPECT_EQ(ends[i].value("count", -1), c.ends[i].count);
        // An empty text is left out of the record.
        if (c.ends[i].msg.empty()) {
            EXPECT_FALSE(ends[i].contains("msg")) << ends[i].dump();
        } else {
            EXPECT_EQ(ends[i].value("msg", ""), c.ends[i].msg);
        }
    }
    EXPECT_TRUE(WentOn()) << "whatever the answer, the launch goes on";
    EXPECT_TRUE(AppConst::IsProtocolAccepted);
}

// A second request follows only an answer with code 0 and status 0. Status 2 or 3 counts as an
// answer and gives result 1 with no text. An error code gives result 0 and ends the asking after
// one request. A starting status of 3 or -1 means no request.
INSTANTIATE_TEST_SUITE_P(
    Answers, TrackingTable,
    ::testing::Values(
        TrackingCase{"still_undetermined",
                     0,
                     {{0, 0, 0}},
                     {{0, 0, 1, "code:0, subCode:0, status:0, times:1/3"},
                      {0, 0, 2, "code:0, subCode:0, status:0, times:2/3"}}},
        TrackingCase{"authorised_at_once", 0, {{0, 0, 3}}, {{1, 3, 1, ""}}},
        TrackingCase{"authorised_on_the_second_ask",
                     0,
                     {{0, 0, 0}, {0, 0, 3}},
                     {{0, 0, 1, "code:0, subCode:0, status:0, times:1/3"}, {1, 3, 2, ""}}},
        TrackingCase{"denied", 0, {{0, 0, 2}}, {{1, 2, 1, ""}}},
        TrackingCase{"sdk_error", 0, {{905001, 7, -1}}, {{0, -1, 1, "code:905001, subCode:7, status:-1, times:1/3"}}},
        TrackingCase{"already_decided", 3, {}, {}},
        TrackingCase{"status_query_failed", -1, {}, {}}),
    [](const ::testing::TestParamInfo<TrackingCase>& info) { return std::string(info.param.name); });

struct AgreementCase {
    const char* name;
    RuntimePlatform platform;
    bool abroad;
    int homePageCode;
    // What the protocol page answers. It has no effect in rows where the page isn't shown or its
    // code reports a failure.
    bool accepted;
    int homePageShown;
    // Kept apart from wentOn, since the launch can go on without the protocol being accepted, as
    // abroad_page_failed and web_goes_straight_on show.
    bool protocolAccepted;
    bool wentOn;
    int exits;
    friend std::ostream& operator<<(std::ostream& out, const AgreementCase& c) { return out << c.name; }
};

class AgreementTable : public UserAgreementTest, public ::testing::WithParamInterface<AgreementCase> {};

TEST_P(AgreementTable, TheProtocolPageDecidesAbroadOnly) {
    const AgreementCase& c = GetParam();
    Use(c.platform, c.abroad);
    // A status that leads to no tracking request, so on iOS the outcome depends on the agreement
    // step alone.
    device->status = 3;
    device->homePageCode = c.homePageCode;
    device->homePageAccepted = c.accepted;
    Run();
    EXPECT_EQ(device->homePageShown, c.homePageShown);
    EXPECT_EQ(AppConst::IsProtocolAccepted, c.protocolAccepted);
    EXPECT_EQ(WentOn(), c.wentOn);
    EXPECT_EQ(device->exits, c.exits);
    if (!c.wentOn) {
        // After a decline the machine must stay put: Exit() is only recorded by the fake device,
        // so the frames keep running after it.
        EXPECT_TRUE(machine->Current()->Is<ShowUserAgreementState>());
    }
}

// At home the page isn't shown and the protocol counts as accepted. Abroad, accepting goes on and
// declining exits once. A page that fails with 905001 goes on without acceptance, although its
// accepted flag is false as in the declined row. The web player skips the page even abroad.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AgreementTable,
    ::testing::Values(AgreementCase{"home_market", RuntimePlatform::Android, false, 0, false, 0, true, true, 0},
                      AgreementCase{"abroad_accepted", RuntimePlatform::Android, true, 0, true, 1, true, true, 0},
                      AgreementCase{"abroad_declined_exits", RuntimePlatform::Android, true, 0, false, 1, false, false,
                                    1},
                      AgreementCase{"abroad_page_failed", RuntimePlatform::Android, true, 905001, false, 1, false, true,
                                    0},
                      AgreementCase{"abroad_ios", RuntimePlatform::IPhonePlayer, true, 0, true, 1, true, true, 0},
                      AgreementCase{"web_goes_straight_on", RuntimePlatform::WebGLPlayer, true, 0, false, 0, false,
                                    true, 0}),
    [](const ::testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.name); });

TEST_F(UserAgreementTest, APendingRetryDoesNothingOnceTheMachineIsGone) {
    Use(RuntimePlatform::IPhonePlayer, false);
    machine = Launch::LaunchMachine::Start(nullptr);
    // The first request is made while the machine starts, before any frame. Its default answer of
    // code 0 and status 0 leaves a retry pending, which the rest of the test needs.
    ASSERT_EQ(device->requestTimes.size(), 1u);
    // Destroys the state while its timer is still waiting. The three seconds below pass the moment
    // the retry was due, so a callback into the destroyed state would show as a second request or
    // a logged exception.
    machine.reset();
    frames.StepSeconds(3.0);
    EXPECT_EQ(device->requestTimes.size(), 1u);
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Exception), 0u);
}

} // namespace
} // namespace LaunchTests
