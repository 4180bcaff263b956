// The simulated native side on its own: what it answers for calls that do
// not fit (never success by default), the strict reading of arguments, the
// order of an await's messages, its handles, and its live objects.

#include "BridgeTestSupport.h"

#include "sdk/bridge/simulated/NativeCodec.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/services/IShareService.h"

#include <atomic>
#include <thread>

namespace {

using namespace BridgeTests;
using Wendal::Platform::Simulated::SimulatedNativeSdk;
using AwaitStep = SimulatedNativeSdk::AwaitStep;
using Quillon::BrennSDK::Services::IShareService;
using Quillon::BrennSDK::Services::ShareInfo;

// A share service whose operation succeeds with the title it was given, or
// fails when there is none; its own handle counts cancels. Thread-safe.
class FakeShareService : public IShareService {
public:
    // One handle serves all runs of a service, so a cancel through any await shows on it. The flag
    // is atomic because awaits may run on different threads.
    class Handle : public Brenn::Base::Api::IDisposable {
    public:
        void Cancel() override { canceled = true; }
        bool IsCanceled() override { return canceled; }
        std::atomic<bool> canceled{false};
    };

    // Calling this only builds the awaitable; the lambda runs once per await. It captures the
    // service by bare pointer, so the service must outlive the awaitable, while the title is
    // copied.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<std::optional<std::string>>> Share(const std::optional<ShareInfo>& info) override {
        // A missing record and a record without a title both end up as no title, and so as the
        // failure below.
        auto title = info ? info->Title : std::nullopt;
        return Brenn::Base::Api::Awaitable::Create<std::optional<std::string>>(
            [this, title](std::shared_ptr<Brenn::Base::Api::IAwaiter<std::optional<std::string>>> awaiter) {
                ++runs;
                awaiter->OnSubscribe(handle);
                // Thrown and not passed to the awaiter directly. The TryCaught flag turns it into
                // an onError, which the failing await further down relies on.
                if (!title) throw Brenn::Base::NativeEx("nothing to share");
                awaiter->OnSuccess("shared " + *title);
            },
            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }

    std::atomic<int> runs{0}; // the threaded suite runs it from four threads
    std::shared_ptr<Handle> handle = std::make_shared<Handle>();
};

class SimulatedNativeSdkTest : public BridgeTest {
protected:
    SimulatedNativeSdkTest() {
        InstallNativeSdk();
        // m_Share is declared last in the class, but its initializer still runs before this
        // constructor body.
        Native->AddService<IShareService>(m_Share);
    }

    // A service object's reference id from the service manager.
    int64_t Find(const std::string& name) {
        // The service name must arrive as a JSON string, so the quotes are added by hand.
        InvokeResult reply = Native->Invoke(-1, "findDefaultService", {"\"" + name + "\""});
        // The streamed text is evaluated only when the check fails, so the error is not
        // dereferenced when it is absent.
        EXPECT_FALSE(reply.second) << *reply.second;
        // A service that is not installed gives neither result nor error, and comes back as 0.
        return reply.first ? nlohmann::json::parse(*reply.first)["__ref"].get<int64_t>() : 0;
    }

    // The messages waiting, as "type ref funcName [params]".
    std::vector<std::string> Drain() {
        std::vector<std::string> messages;
        while (auto message = Native->Consume()) {
            // An absent parameter is written as null. A message with neither name nor parameters
            // keeps the space after its reference, so a release for 3 reads "2 3 " with a trailing
            // blank.
            std::string text = std::to_string(message->MessageType) + " " + std::to_string(message->Ref) + " " + message->FuncName;
            for (const auto& param : message->Params) text += " " + param.value_or("null");
            messages.push_back(text);
        }
        return messages;
    }

    // Without an error the failure is recorded and a null JSON value is returned, so the absent
    // text is not dereferenced.
    static nlohmann::json ErrorOf(const InvokeResult& reply) {
        EXPECT_TRUE(reply.second.has_value());
        return reply.second ? nlohmann::json::parse(*reply.second) : nlohmann::json();
    }

    std::shared_ptr<FakeShareService> m_Share = std::make_shared<FakeShareService>();
};

TEST_F(SimulatedNativeSdkTest, CallsThatDoNotFitAreErrorsInTheSdksErrorForm) {
    using Codec = SimulatedNativeSdk::Codec;
    int64_t share = Find("ShareService");
    struct Case {
        const char* Label;
        int64_t Ref;
        std::string Name;
        ArgStrings Args;
        int32_t Code;
        std::string Message; // part of it
        // Argument content that must not be repeated in the error; left empty, the check is
        // skipped.
        std::string Hidden;
    };
    // The object is looked up before the arguments are counted: the unknown object case passes
    // none to share, which takes one, and still expects UnknownObject. The malformed record gives
    // the title as an array, and the error may name the type but not the array's content.
    const Case cases[] = {
        {"unknown method", share, "shareTwice", {"{}"}, Codec::UnknownMethod, "ShareService has no method shareTwice", ""},
        {"too few arguments", share, "share", {}, Codec::MalformedCall, "share takes 1 arguments, got 0", ""},
        {"too many arguments", share, "share", {"{}", "{}"}, Codec::MalformedCall, "share takes 1 arguments, got 2", ""},
        {"malformed record", share, "share", {"{\"title\":[\"secret\"]}"}, Codec::MalformedCall,
         "argument 1 of share is not a Quillon.BrennSDK.Services.ShareInfo", "secret"},
        {"absent argument", share, "share", {std::nullopt}, Codec::MalformedCall, "argument 1 of share", ""},
        {"unknown object", 9999, "share", {}, Codec::UnknownObject, "no native object 9999", ""},
        {"unknown service manager method", -1, "findEverything", {}, Codec::UnknownMethod, "findEverything", ""},
        {"service name not JSON", -1, "findDefaultService", {"ShareService"}, Codec::MalformedCall,
         "argument 1 of findDefaultService is not a System.String", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        nlohmann::json error = ErrorOf(Native->Invoke(c.Ref, c.Name, c.Args));
        // A reply without a code reads as 0 and fails against the expected one.
        EXPECT_EQ(error.value("code", 0), c.Code);
        EXPECT_NE(error.value("message", "").find(c.Message), std::string::npos) << error.dump();
        EXPECT_TRUE(error.contains("trace_id"));
        if (!c.Hidden.empty()) {
            EXPECT_EQ(error.dump().find(c.Hidden), std::string::npos);
        }
    }
    EXPECT_EQ(Native->Invoke(-1, "findDefaultService", {"\"AccountService\""}), (InvokeResult{std::nullopt, std::nullopt}))
        << "a service that is not installed is absent, not an error";
}

TEST_F(SimulatedNativeSdkTest, ArgumentsAreReadStrictlyInTheProgramsForms) {
    using Codec = SimulatedNativeSdk::Codec;
    Codec codec(Native);
    struct Case {
        Type Declared;
        std::string Text;
        bool Accepted;
    };
    // Each rejected text is a near miss of an accepted one: a leading space, a fraction on an
    // integer, lower-case true, a decimal comma, a character given as its number. A reference
    // needs a numeric __ref and the type "engine", so "4" in quotes is refused.
    const Case cases[] = {
        {TypeOf<int32_t>(), "7", true},       {TypeOf<int32_t>(), " 7", false},      {TypeOf<int32_t>(), "7.0", false},
        {TypeOf<int64_t>(), "5000000000", true}, {TypeOf<int64_t>(), "\"5\"", false}, {TypeOf<bool>(), "True", true},
        {TypeOf<bool>(), "true", false},      {TypeOf<float>(), "1.5", true},        {TypeOf<float>(), "1,5", false},
        {TypeOf<char16_t>(), "A", true},      {TypeOf<char16_t>(), "65", false},     {TypeOf<std::optional<std::string>>(), "\"a\"", true},
        {TypeOf<std::optional<std::string>>(), "a", false},
        {TypeOf<System::Action<int32_t>>(), "{\"__ref\":4,\"__type\":\"engine\"}", true},
        {TypeOf<System::Action<int32_t>>(), "{\"__ref\":4,\"__type\":\"remotePlatform\"}", false},
        {TypeOf<System::Action<int32_t>>(), "{\"__ref\":\"4\",\"__type\":\"engine\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Declared->FullName() + " from " + c.Text);
        // FailureOf gives the fixed text "no failure" when nothing was thrown, so one comparison
        // covers accepted and rejected cases alike.
        std::string failure = FailureOf([&] { codec.Decode(c.Declared, c.Text, "argument 1 of m"); });
        EXPECT_EQ(failure == "no failure", c.Accepted) << failure;
    }
}

TEST_F(SimulatedNativeSdkTest, AnAwaitRunsTheOperationAgainAndQueuesSubscribeOutcomeRelease) {
    int64_t share = Find("ShareService");
    // The reply is a reference to an awaitable object and not the shared title; the operation has
    // not run yet.
    InvokeResult reply = Native->Invoke(share, "share", {"{\"title\":\"t\"}"});
    ASSERT_TRUE(reply.first.has_value());
    int64_t awaitable = nlohmann::json::parse(*reply.first)["__ref"].get<int64_t>();
    EXPECT_EQ(m_Share->runs, 0) << "cold until awaited";

    // The argument is the program's awaiter, here reference 3. The call itself answers with
    // nothing, and the outcome comes through the message queue addressed to that reference.
    EXPECT_EQ(Native->Invoke(awaitable, "await", {"{\"__ref\":3,\"__type\":\"engine\"}"}), (InvokeResult{std::nullopt, std::nullopt}));
    auto messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    // "1 3 onSubscribe " is 16 characters long: 4 for the two numbers with their spaces, 11 for
    // the name and 1 for the last space. What follows is the handle's reference, which is parsed
    // below.
    EXPECT_EQ(messages[0].substr(0, 16), "1 3 onSubscribe ");
    EXPECT_EQ(messages[1], "1 3 onSuccess \"shared t\"");
    // Type 1 messages call a method on the awaiter; type 2 releases it and has no method name.
    EXPECT_EQ(messages[2], "2 3 ");

    // The handle answers and forwards a cancel to the operation's own handle.
    int64_t handle = nlohmann::json::parse(messages[0].substr(16))["__ref"].get<int64_t>();
    EXPECT_EQ(Native->Invoke(handle, "isCanceled", {}).first, "false");
    // The outcome was already delivered, yet the handle still answers, because its life is not
    // tied to the await.
    Native->Invoke(handle, "cancel", {});
    EXPECT_EQ(Native->Invoke(handle, "isCanceled", {}).first, "true");
    EXPECT_TRUE(m_Share->handle->canceled);

    // An unusual order on purpose: the outcome twice, the subscription last and no release. The
    // operation still runs once for this await, bringing runs to 2, so the second outcome is a
    // repeat and not a new run.
    Native->SetAwaitOrder({AwaitStep::Outcome, AwaitStep::Outcome, AwaitStep::Subscribe});
    Native->Invoke(awaitable, "await", {"{\"__ref\":4,\"__type\":\"engine\"}"});
    messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "1 4 onSuccess \"shared t\"");
    EXPECT_EQ(messages[1], "1 4 onSuccess \"shared t\"");
    EXPECT_EQ(messages[2].substr(0, 16), "1 4 onSubscribe ");
    EXPECT_EQ(m_Share->runs, 2);
    // Reference 3 was dropped by its release message, so only 4 is left.
    EXPECT_EQ(Native->HeldProgramReferences(), std::set<int64_t>{4}) << "4 was never released";

    // A failing operation delivers its error JSON.
    Native->SetAwaitOrder({AwaitStep::Outcome, AwaitStep::Release});
    // The JSON text null is a valid absent record and reaches the operation, unlike a missing
    // argument, which is refused as malformed.
    reply = Native->Invoke(share, "share", {"null"});
    Native->Invoke(nlohmann::json::parse(*reply.first)["__ref"].get<int64_t>(), "await", {"{\"__ref\":5,\"__type\":\"engine\"}"});
    messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    // Only the start of the error is compared, since more fields may follow the message. The order
    // set above has no subscribe step, so the error comes first.
    EXPECT_NE(messages[0].find("1 5 onError {\"code\":0,\"message\":\"nothing to share\""), std::string::npos) << messages[0];
}

TEST_F(SimulatedNativeSdkTest, ReleasesForgetObjectsAndEveryCallIsLogged) {
    int64_t first = Find("ShareService");
    int64_t second = Find("ShareService");
    EXPECT_NE(first, second) << "each lookup is an object of its own";
    EXPECT_EQ(Native->LiveObjectCount(), 2u);
    Native->UnRef(first);
    // The second release of the same reference is logged but changes nothing, so one object stays
    // alive.
    Native->UnRef(first);
    EXPECT_EQ(Native->LiveObjectCount(), 1u);
    EXPECT_EQ(Native->UnrefLog(), (std::vector<int64_t>{first, first}));
    EXPECT_EQ(ErrorOf(Native->Invoke(first, "share", {"{}"})).value("code", 0), SimulatedNativeSdk::Codec::UnknownObject);
    // The three records are the two lookups and the refused share call; a failed call is logged
    // too, while releases go to their own log.
    EXPECT_EQ(Native->InvokeLog().size(), 3u);
    // With recording off the lookup still works, but the log stays at three.
    Native->SetRecording(false);
    Find("ShareService");
    EXPECT_EQ(Native->InvokeLog().size(), 3u);
}

// Runs without the fixture, so it installs the native side itself and has to reset it at the end.
// Four threads make 100 rounds each of find, share, await and release.
TEST(SimulatedNativeSdkThreaded, ConcurrentCallsAndReleases) {
    auto native = SimulatedNativeSdk::Install();
    native->AddService<IShareService>(std::make_shared<FakeShareService>());
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                InvokeResult found = native->Invoke(-1, "findDefaultService", {"\"ShareService\""});
                // Workers count failures in an atomic and leave the check to the main thread. A
                // round without a service has no reference to go on with, so it is skipped.
                if (!found.first) {
                    ++failures;
                    continue;
                }
                int64_t ref = nlohmann::json::parse(*found.first)["__ref"].get<int64_t>();
                InvokeResult shared = native->Invoke(ref, "share", {"{\"title\":\"x\"}"});
                int64_t awaitable = nlohmann::json::parse(*shared.first)["__ref"].get<int64_t>();
                // The ids stay distinct across threads because i stays below 100: thread 1 uses
                // 1000 to 1099, thread 3 uses 3000 to 3099.
                native->Invoke(awaitable, "await", {"{\"__ref\":" + std::to_string(t * 1000 + i) + ",\"__type\":\"engine\"}"});
                native->UnRef(awaitable);
                native->UnRef(ref);
                // The queue is shared, so a thread may take messages meant for another's awaiter;
                // only the absence of crashes and lost lookups is tested here.
                while (native->Consume()) {
                }
            }
        });
    }
    // The threads refer to locals of this test, so they must all finish before the count is read
    // and the locals go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    while (auto message = native->Consume()) {
        // Each onSubscribe carries a reference to a handle object, so one still queued is released
        // before the reset.
        if (message->FuncName == "onSubscribe") native->UnRef(nlohmann::json::parse(*message->Params[0])["__ref"].get<int64_t>());
    }
    SimulatedNativeSdk::ResetForTests();
}

} // namespace
