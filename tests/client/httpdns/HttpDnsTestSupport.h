/*
 * Brings the client's process-wide state to a known start before each test and clears it
 * afterwards, and puts time, lookups and reports into the test's hands. A test calls a service,
 * the lookup is parked in HeldResolver, Answer runs its callback, and a frame step carries queued
 * results into a Delivery and the TelemetryRecorder. HeldResolver takes part only once Install has
 * been called, which this fixture does not do itself.
 */
#pragma once
// Fixture of the HTTP-DNS tests: a clean engine stepped on a fake clock, a
// fresh manager host (with the main-thread queue on it, so frames drain it),
// a locator whose table holds the HTTP-DNS services, a telemetry recorder,
// and a resolver that holds every lookup until the test answers it.

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsAccount.h"
#include "client/httpdns/HttpDnsTelemetry.h"
#include "client/httpdns/IHttpDnsService.h"
#include "client/httpdns/iOSHttpDnsService.h"
#include "client/sdk/CSdk.h"
#include "client/sdk/SdkServiceRegistry.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "kiln/base/net/Dns.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace HttpDnsTests {

struct TelemetryRecord {
    // "dns" (DoDns) or "http_dns" (DoHttpDns).
    std::string topic;
    bool result = false;
    float time = 0.0f;
    std::string host;
    std::string ip;
    std::string err;
    // Stays empty for "dns", whose report carries no session id.
    std::string sessionId;
};

// Both topics go into one vector in the order of the calls, so a test can check that a failed
// "http_dns" report came before the "dns" one of the fallback.
class TelemetryRecorder final : public CustomSdk::IHttpDnsTelemetry {
public:
    void DoDns(bool result, float time, const std::string& host, const std::string& ip,
               const std::string& err) override {
        // Filled by position: the values must follow the field order of TelemetryRecord. Host, ip
        // and err are all strings, so a swapped pair would still compile.
        records.push_back({"dns", result, time, host, ip, err, {}});
    }
    void DoHttpDns(bool result, float time, const std::string& host, const std::string& ip, const std::string& err,
                   const std::string& sessionId) override {
        records.push_back({"http_dns", result, time, host, ip, err, sessionId});
    }
    std::vector<TelemetryRecord> records;
};

// Keeps every lookup of DefaultHttpDnsService until Answer.
class HeldResolver {
public:
    struct Lookup {
        std::string host;
        System::Net::AddressFamily family;
        System::Net::Dns::Callback onDone;
    };

    void Install() {
        // The lambda holds a raw `this`, so the resolver has to be reset before this object goes
        // away.
        CustomSdk::DefaultHttpDnsService::SetResolver(
            [this](const std::string& host, System::Net::AddressFamily family, System::Net::Dns::Callback onDone) {
                // The callback is stored and not run, so no answer can arrive inside the service's
                // call.
                lookups.push_back({host, family, std::move(onDone)});
            });
    }
    void Answer(size_t index, System::Net::DnsAnswer answer) {
        // A failed ASSERT leaves only Answer, not the test that called it; it keeps a wrong index
        // away from the vector.
        ASSERT_LT(index, lookups.size());
        // The entry stays in the list after its answer, so the indexes of other lookups do not
        // shift.
        lookups[index].onDone(std::move(answer));
    }
    static System::Net::DnsAnswer Found(std::vector<std::string> addresses) {
        System::Net::DnsAnswer answer;
        answer.ok = true;
        answer.addresses = std::move(addresses);
        return answer;
    }
    static System::Net::DnsAnswer Failed(std::string error) {
        System::Net::DnsAnswer answer;
        answer.error = std::move(error);
        return answer;
    }

    std::vector<Lookup> lookups;
};

// What a resolution delivered, and whether it came inside the call.
struct Delivery {
    // Keeps the delivered pointers and not copies, so a test can check that two deliveries are the
    // same object.
    std::vector<std::shared_ptr<CustomSdk::HttpDnsResult>> results;

    // The callback writes through `this`: the Delivery must stay in place for as long as a
    // resolution can still answer.
    CustomSdk::HttpDnsResultCallback Recorder() {
        return [this](std::shared_ptr<CustomSdk::HttpDnsResult> result) { results.push_back(std::move(result)); };
    }
    size_t Count() const { return results.size(); }
    // Needs at least one delivery, as back() of an empty vector is undefined; assert on Count()
    // first.
    const CustomSdk::HttpDnsResult& Last() const { return *results.back(); }
};

class HttpDnsTest : public ::testing::Test {
protected:
    // Sets the grain of measured durations: one step counts as 100 ms, four as 400 ms.
    static constexpr float kFrameSeconds = 0.1f;

    // Clears what an earlier test left before anything new is installed. The table must be in
    // place when this body ends, because derived fixtures ask Service() for their object in their
    // own initializer lists.
    HttpDnsTest() : frames(kFrameSeconds) {
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        CustomSdk::CSdk::ResetForTests();
        CustomSdk::SdkServiceRegistry::SetForTests(std::make_shared<const CustomSdk::SdkServiceTable>(Table()));
        KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::WindowsPlayer);
        CustomSdk::HttpDnsTelemetry::Set(telemetry);
        // Called for its effect alone: the manager is then on the fresh host before the first
        // frame.
        ManagerBuilder::Get<DelegateManager>();
    }
    ~HttpDnsTest() override {
        // A destructor's body runs before its members are destroyed, so the callback pointing into
        // `resolver` is dropped while that object still exists.
        CustomSdk::DefaultHttpDnsService::ResetResolver();
        System::Net::Dns::ResetForTests();
        CustomSdk::HttpDnsTelemetry::Reset();
        CustomSdk::HttpDnsAccount::Reset();
        CustomSdk::SdkServiceRegistry::ResetForTests();
        CustomSdk::CSdk::ResetForTests();
        KilnEngine::Application::ResetForTests();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
    }

    static CustomSdk::SdkServiceTable Table() {
        using namespace CustomSdk;
        using KilnEngine::RuntimePlatform;
        const SdkInterfaceInfo httpDns{"CustomSdk.IHttpDnsService", typeid(IHttpDnsService)};
        const SdkInterfaceInfo sdk{"CustomSdk.ISdkService", typeid(ISdkService)};
        SdkServiceTable table;
        table.push_back(DescribeService<DefaultHttpDnsService>(
            "CustomSdk.DefaultHttpDnsService", {httpDns, sdk},
            {PlatformTag(RuntimePlatform::WindowsPlayer), PlatformTag(RuntimePlatform::OSXPlayer)}));
        table.push_back(DescribeService<iOSHttpDnsService>("CustomSdk.iOSHttpDnsService", {httpDns, sdk},
                                                           {PlatformTag(RuntimePlatform::IPhonePlayer)}));
        return table;
    }

    // The locator's one object of the class.
    template <class T>
    std::shared_ptr<T> Service() {
        return CustomSdk::CSdk::Instance()->GetSharedService<T>();
    }

    // Steps frames until `done` holds, for at most `seconds` of game time.
    template <class Pred>
    bool StepUntil(Pred done, double seconds) {
        // Rounds to whole frames: 2.0 / 0.1f is slightly below 20 and would be cut to 19 without
        // the added 0.5.
        const int most = static_cast<int>(seconds / kFrameSeconds + 0.5);
        // The condition is asked before each step, so one that already holds costs no frame, and
        // once more at the end for the last step.
        for (int i = 0; i < most && !done(); ++i) frames.Step();
        return done();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    std::shared_ptr<TelemetryRecorder> telemetry = std::make_shared<TelemetryRecorder>();
    HeldResolver resolver;
};

} // namespace HttpDnsTests
