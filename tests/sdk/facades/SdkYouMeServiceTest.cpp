// The voice-message facade: every call answers once with its result alone,
// false or null on every failure path, and neither account nor password
// reaches a log line.

#include "FacadeTestSupport.h"
#include "FakeSocialServices.h"

#include "sdk/facades/SdkYouMeService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkYouMeService;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives the voice-message facade against a fake platform service and compares the exact list of
// answers its callbacks leave. The callback makers turn each outcome into a short string in
// answers, and failures is the list that CallAll must produce when nothing works. Tests that need
// the service add the fake before constructing the facade. Delivered outcomes show up only after
// Frame, whereas a missing service or a failing start is answered before the call returns.
class SdkYouMeServiceTest : public FacadeFixture {
protected:
    std::vector<std::string> answers;
    SdkYouMeService::DoneCallback Done(const char* name) {
        return SdkYouMeService::DoneCallback(
            [this, name](bool ok) { answers.push_back(std::string(name) + (ok ? " true" : " false")); });
    }
    // A null record becomes "audio nil" and a record without a path "audio ?", so the two cases
    // stay distinguishable.
    SdkYouMeService::AudioCallback Audio() {
        return SdkYouMeService::AudioCallback([this](std::shared_ptr<Services::AudioInfo> info) {
            answers.push_back("audio " + (info ? info->LocalPath.value_or("?") : std::string("nil")));
        });
    }
    SdkYouMeService::TextCallback Downloaded() {
        return SdkYouMeService::TextCallback([this](Text path) { answers.push_back("download " + path.value_or("nil")); });
    }
    // Every operation once, in one order.
    void CallAll(SdkYouMeService& service) {
        service.Login("player", "pw-secret", Done("login"));
        service.Logout(Done("logout"));
        service.StartAudioSpeech(Done("start"));
        service.StopAudioSpeech(Audio());
        service.DownloadAudio("https://voice/1", Downloaded());
        service.StartPlayAudio("/tmp/v.amr", Done("play"));
        service.StopPlayAudio(Done("stop"));
        // Takes no callback, so these eight calls leave only seven answers.
        service.CancelAudioMessage();
    }
    // Must keep the order of the calls in CallAll, because the lists are compared element by
    // element.
    const std::vector<std::string> failures = {"login false", "logout false",  "start false", "audio nil",
                                               "download nil", "play false", "stop false"};
};

TEST_F(SdkYouMeServiceTest, WithoutTheServiceEveryCallFailsAtOnce) {
    SdkYouMeService service;
    CallAll(service);
    EXPECT_EQ(answers, failures);
    EXPECT_FALSE(service.hasService());
}

TEST_F(SdkYouMeServiceTest, AFailingStartAnswersItsFailureValueAtOnce) {
    auto youMe = std::make_shared<FakeYouMe>();
    youMe->fail = SdkError(9, 9, "bridge down");
    manager->Add<Services::IYouMe>(youMe);
    SdkYouMeService service;
    CallAll(service);
    EXPECT_EQ(answers, failures);
    EXPECT_EQ(catchLog->CountContaining("SdkYouMeService.Login>"), 1u);
    // Without a callback, the catch log is the only place where this failure can be seen.
    EXPECT_EQ(catchLog->CountContaining("SdkYouMeService.CancelAudioMessage>"), 1u);
    for (const std::string& message : catchLog->Messages()) EXPECT_EQ(message.find("pw-secret"), std::string::npos);
}

TEST_F(SdkYouMeServiceTest, OutcomesArriveInTheDrain) {
    auto youMe = std::make_shared<FakeYouMe>();
    manager->Add<Services::IYouMe>(youMe);
    SdkYouMeService service;
    service.Login("player", "pw-secret", Done("login"));
    service.StopAudioSpeech(Audio());
    service.DownloadAudio("https://voice/1", Downloaded());
    youMe->done->Succeed(CrossVoid());
    Services::AudioInfo info;
    info.LocalPath = "/voice/1.amr";
    youMe->speech->Succeed(info);
    // A successful download without a path reaches the caller as the same null that a failure
    // gives.
    youMe->download->Succeed(std::nullopt);
    EXPECT_THAT(answers, IsEmpty());
    Frame();
    EXPECT_THAT(answers, ElementsAre("login true", "audio /voice/1.amr", "download nil"));

    answers.clear();
    // The earlier pendings are already completed, so the second round needs fresh ones in place
    // before its calls start.
    youMe->speech = std::make_shared<Pending<std::optional<Services::AudioInfo>>>();
    youMe->done = std::make_shared<Pending<CrossVoid>>();
    service.StopAudioSpeech(Audio());
    service.StartPlayAudio("/voice/1.amr", Done("play"));
    youMe->speech->Succeed(std::nullopt);
    youMe->done->Fail(SdkError(4, 5));
    Frame();
    EXPECT_THAT(answers, ElementsAre("audio nil", "play false")) << "a null record as delivered; an error false";
    EXPECT_EQ(catchLog->CountContaining("SdkYouMeService.StartPlayAudio"), 1u);
    EXPECT_THAT(sdkLog.messages, IsEmpty()) << "delivered errors do not reach telemetry";
}

} // namespace
