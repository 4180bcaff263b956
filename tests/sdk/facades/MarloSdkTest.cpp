// The registry, the SDK start and the holders: one facade per type, one
// platform start however many callers, providers and probes.

#include "FacadeTestSupport.h"
#include "FakeServices.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkDeviceService.h"
#include "sdk/facades/SdkPackageService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/SdkUtilityService.h"

#include "foundation/config/AppConst.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::MarloSdk;

// Drives the SDK start through MarloSdk and through a bare SdkPackageService, then the facade
// registry and the service holder beneath the facades. A fake package service holds the start
// pending until a test completes it, and Frame() then drains the main-thread queue in which the
// answer waits. The tests compare codes, lookup counts and call lists. Weak pointers show what is
// still owned once a call has ended or its facade has gone.
struct Answer {
    int code;
    int subCode;
    bool operator==(const Answer&) const = default;
};

class MarloSdkStart : public FacadeFixture {
protected:
    void SetUp() override {
        FacadeFixture::SetUp();
        manager->Add<Services::IPackageService>(package);
    }
    // The returned action refers to the vector and does not copy it, so the vector must outlive
    // any start still pending.
    System::Action<int, int> Into(std::vector<Answer>& answers) {
        return System::Action<int, int>([&answers](int code, int subCode) { answers.push_back({code, subCode}); });
    }
    MarloSdk& sdk() { return *MarloSdk::Instance(); }

    std::shared_ptr<FakePackageService> package = std::make_shared<FakePackageService>();
};

TEST_F(MarloSdkStart, CallersWhileInitialisingAreEachAnsweredOnceInOrderAndThePlatformIsAskedOnce) {
    // The letter tells the two callers apart, so the order of the answers is checked as well as
    // their number.
    std::vector<std::pair<char, Answer>> answers;
    sdk().InitializeSDK(System::Action<int, int>([&](int c, int s) { answers.push_back({'a', {c, s}}); }));
    EXPECT_TRUE(sdk().Initializing());
    sdk().InitializeSDK(System::Action<int, int>([&](int c, int s) { answers.push_back({'b', {c, s}}); }));
    // The second caller joined the running start: two calls, one awaiter on the platform.
    EXPECT_EQ(package->initialize->AwaitCount(), 1u);

    package->initialize->Succeed(CrossVoid());
    EXPECT_TRUE(answers.empty()) << "answers wait for the next drain";
    Frame();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], (std::pair<char, Answer>{'a', {0, 0}}));
    EXPECT_EQ(answers[1], (std::pair<char, Answer>{'b', {0, 0}}));
    EXPECT_TRUE(sdk().Initialized());
    EXPECT_FALSE(sdk().Initializing());

    std::vector<Answer> late;
    sdk().InitializeSDK(Into(late));
    EXPECT_EQ(late, (std::vector<Answer>{{0, 0}})) << "after success: at once, no platform call";
    EXPECT_EQ(package->initialize->AwaitCount(), 1u);
}

TEST_F(MarloSdkStart, ADeliveredFailureLeavesItUninitialisedAndTheNextCallerStartsAgain) {
    std::vector<Answer> answers;
    sdk().InitializeSDK(Into(answers));
    package->initialize->Fail(SdkError(905001, 12));
    Frame();
    // The platform's two codes reach the caller unchanged: 905001 and 12 go in and come out.
    EXPECT_EQ(answers, (std::vector<Answer>{{905001, 12}}));
    EXPECT_FALSE(sdk().Initialized());
    EXPECT_EQ(sdkLog.messages.size(), 1u);

    sdk().InitializeSDK(Into(answers));
    // A failed start is not remembered as done. The next call awaits the platform again, so the
    // count goes from 1 to 2.
    EXPECT_EQ(package->initialize->AwaitCount(), 2u);
}

TEST_F(MarloSdkStart, AFailureWhileStartingAnswersAtOnceWithInitialisingCleared) {
    // With no package service there is nothing to await, so the answer is -1, -1 inside the call,
    // without a frame.
    manager->Remove<Services::IPackageService>();
    std::vector<Answer> answers;
    sdk().InitializeSDK(Into(answers));
    EXPECT_EQ(answers, (std::vector<Answer>{{-1, -1}}));
    EXPECT_FALSE(sdk().Initializing());
    EXPECT_FALSE(sdk().Initialized());

    manager->Add<Services::IPackageService>(package);
    package->fail = SdkError(905002, 1);
    sdk().InitializeSDK(Into(answers));
    // A service that throws while starting also answers inside the call, but with its own codes.
    // The flag must be down afterwards, or later callers would join a start that has already
    // ended.
    EXPECT_EQ(answers.back(), (Answer{905002, 1}));
    EXPECT_FALSE(sdk().Initializing());
}

TEST_F(MarloSdkStart, TheLogEnvironmentFollowsTheBuildKindAndIsSetOnTheMainThreadBeforeTheAnswer) {
    for (const bool release : {true, false}) {
        AppConst::IsReleaseBuild = release;
        package->logEnvs.clear();
        Text seenBeforeAnswer;
        Marlo::SdkPackageService facade;
        // The callback notes the last log environment set so far. It would see an empty text if
        // the answer came before the environment was set.
        facade.InitializeSDK(System::Action<int, int>([&](int, int) {
            seenBeforeAnswer = package->logEnvs.empty() ? Text() : package->logEnvs.back();
        }));
        package->initialize->SucceedFromWorker(CrossVoid());
        // The worker's delivery has only queued the work; the environment is set when Frame() runs
        // on the main thread.
        EXPECT_TRUE(package->logEnvs.empty()) << "nothing runs on the delivering thread";
        Frame();
        EXPECT_EQ(seenBeforeAnswer, release ? "PRO" : "DEV");
    }
    // The build kind is global to the process, so it is put back for the tests that follow.
    AppConst::IsReleaseBuild = false;
    EXPECT_TRUE(capture.Contains(Marlo::SdkPackageService::kInitializeLog));
}

// The platform keeps the start's awaiter while it runs; the answer's work
// must not hold the platform's service, or a start still pending when its
// facade and service go keeps both for ever.
TEST_F(MarloSdkStart, AStartStillPendingKeepsNeitherTheServiceNorTheCallback) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> callbackHeld = captured;
    std::weak_ptr<FakePackageService> serviceHeld = package;
    {
        Marlo::SdkPackageService facade;
        facade.InitializeSDK(System::Action<int, int>([captured](int, int) { ++*captured; }));
        // Drops the test's own reference, which leaves the action as the sole owner. The weak
        // pointer then shows whether anything still holds the callback.
        captured.reset();
        ASSERT_EQ(package->initialize->AwaitCount(), 1u);
    }
    manager->Remove<Services::IPackageService>();
    package.reset();
    // The fixture's pointer and the manager's entry are both gone by now, so a service still alive
    // here would be held by the pending start.
    EXPECT_TRUE(serviceHeld.expired());
    EXPECT_TRUE(callbackHeld.expired());
}

// The platform here keeps every awaiter it was given: a call that ended keeps
// nothing of its caller through it, and a second delivery answers nothing.
TEST_F(MarloSdkStart, ACallThatEndedHoldsNothingThoughThePlatformKeepsItsAwaiter) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> callbackHeld = captured;
    int answers = 0;
    Marlo::SdkPackageService facade;
    facade.InitializeSDK(System::Action<int, int>([captured, &answers](int, int) { ++answers; }));
    captured.reset();
    package->initialize->Succeed(CrossVoid());
    // The callback has to survive between delivery and drain, and must be released only after it
    // has run.
    EXPECT_FALSE(callbackHeld.expired()) << "the answer waits in the queue";
    Frame();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(callbackHeld.expired());
    package->initialize->Succeed(CrossVoid());
    Frame();
    EXPECT_EQ(answers, 1);
}

class MarloSdkRegistry : public FacadeFixture {};

TEST_F(MarloSdkRegistry, OneFacadePerTypeAndNullForAnUnknownType) {
    auto device = MarloSdk::Instance()->GetSdkService<Marlo::SdkDeviceService>();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(MarloSdk::Instance()->GetSdkService<Marlo::SdkDeviceService>(), device);
    // A facade made directly is a separate object; the sharing comes from the registry, not from
    // the class.
    EXPECT_NE(std::make_shared<Marlo::SdkDeviceService>(), device);

    EXPECT_EQ(MarloSdk::Instance()->GetSdkService(std::type_index(typeid(int))), nullptr);
    // An unknown type costs one line in the catch log and a null result; nothing is thrown to the
    // caller.
    EXPECT_EQ(catchLog->CountContaining("MarloSdk.GetSdkService, System.Exception: 创建Sdk服务失败:int"), 1u);
}

class SdkHolder : public FacadeFixture {};

TEST_F(SdkHolder, NullAndEmptyProvidersShareTheDefaultAndMissingServicesAreAskedAgain) {
    Marlo::SdkService<Services::IDeviceService> holder;
    // A miss is not cached. The two empty lookups here do not keep the holder from finding the
    // device once it is added.
    EXPECT_EQ(holder.Service(), nullptr);
    EXPECT_EQ(holder[std::nullopt], nullptr);
    const int before = manager->Lookups();
    auto device = std::make_shared<FakeDeviceService>();
    manager->Add<Services::IDeviceService>(device);
    EXPECT_EQ(holder.Service(), device);
    EXPECT_EQ(holder[std::nullopt], device);
    EXPECT_EQ(holder[std::string()], device);
    // Three reads cost one lookup: no provider, nullopt and the empty string share a single cache
    // entry.
    EXPECT_EQ(manager->Lookups(), before + 1) << "found once, then cached";
}

TEST_F(SdkHolder, DefaultProviderSwitchesLaterCallsToTheNamedService) {
    auto first = std::make_shared<FakeDeviceService>();
    auto second = std::make_shared<FakeDeviceService>();
    manager->Add<Services::IDeviceService>(first);
    manager->Add<Services::IDeviceService>(second, "second");
    Marlo::SdkDeviceService facade;
    facade.Exit();
    // The default provider is read at each call, not when the facade is built, so one facade moves
    // to the second service and back again.
    Marlo::SdkDeviceService::DefaultProvider = "second";
    facade.Exit();
    Marlo::SdkDeviceService::DefaultProvider = std::nullopt;
    facade.Exit();
    EXPECT_EQ(first->calls, (std::vector<std::string>{"Exit", "Exit"}));
    EXPECT_EQ(second->calls, (std::vector<std::string>{"Exit"}));
}

TEST_F(SdkHolder, AProbeAsksOnceAndItsAnswerSticksForTheObject) {
    Marlo::SdkUtilityService utility;
    // The probe swallows the lookup failure and answers false.
    manager->ThrowOnLookup(SdkError(1, 1));
    EXPECT_FALSE(utility.hasService());
    EXPECT_TRUE(catchLog->Messages().empty()) << "the probe reports nothing";
    manager->ThrowOnLookup(nullptr);
    const int before = manager->Lookups();
    EXPECT_FALSE(utility.hasService());
    // The failure has been lifted, yet the answer stays false and the lookup count does not move:
    // the first result holds for this object's lifetime.
    EXPECT_EQ(manager->Lookups(), before);
}

} // namespace
