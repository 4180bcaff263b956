// Callables both ways and the async proxies, over a scripted native side:
// program callbacks called by "call" with their arguments converted,
// native callables seen as program callbacks that own their proxy, native
// awaitables awaited with program awaiters, native awaiters and handles
// driven from the program.

#include "BridgeTestSupport.h"

#include "sdk/core/Awaiter.h"
#include "sdk/core/CrossVoid.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/records/DownloadProgress.h"

namespace {

using namespace BridgeTests;
using Brenn::Base::Api::Awaiter;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Api::IDisposable;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::DownloadProgress;

// The id a converted reference object carries.
int64_t IdOf(const std::string& reference) { return nlohmann::json::parse(reference)["__ref"].get<int64_t>(); }

// Runs a table of scenarios through one parameterised test, each scenario being a label and a
// function that gets a new FakeBridge. HandOver registers a program callback and returns the id
// under which the native side knows it, and NativeCalls then plays that side by invoking the id
// through the local platform. In the other direction, FromNative turns a reference text into a
// proxy, whose calls the fake remote records and answers through its Reply function. Scenarios
// that need a particular answer replace Reply before they make the call.
template <class T>
int64_t HandOver(FakeBridge& bridge, T callback) {
    return IdOf(bridge.Converter()->ValueToString(TypeOf<T>(), Boxed::Of<T>(std::move(callback))));
}

// The native side calls a program object; the reply, or the failure.
std::string NativeCalls(FakeBridge& bridge, int64_t ref, const std::string& name, ArgStrings args) {
    // The reply itself is dropped: a call that returns gives "no failure", and one that throws
    // gives the description of its failure.
    return FailureOf([&] { bridge.Remote->Local->Invoke(ref, name, args); });
}

template <class T>
T FromNative(FakeBridge& bridge, const std::string& text) {
    // The box is a temporary, so once this returns the proxy lives only as long as the pointer or
    // callable handed to the caller.
    return bridge.Converter()->StringToValue(TypeOf<T>(), text).template As<T>();
}

// The label also becomes the test name with all but its letters and digits removed, so two labels
// must differ in more than spaces or punctuation.
struct Case {
    const char* Label;
    std::function<void(FakeBridge&)> Run;
};

const Case Cases[] = {
    {"a listener of one integer gets 7",
     [](FakeBridge& bridge) {
         std::vector<int32_t> heard;
         int64_t id = HandOver(bridge, System::Action<int32_t>([&](int32_t v) { heard.push_back(v); }));
         EXPECT_EQ(NativeCalls(bridge, id, "call", {"7"}), "no failure");
         EXPECT_EQ(heard, std::vector<int32_t>{7});
     }},
    {"a listener of two 64-bit integers",
     [](FakeBridge& bridge) {
         std::vector<int64_t> heard;
         int64_t id = HandOver(bridge, System::Action<int64_t, int64_t>([&](int64_t a, int64_t b) {
                                   heard.push_back(a);
                                   heard.push_back(b);
                               }));
         // The first number does not fit in 32 bits and the second is negative, so neither
         // narrowing nor a lost sign could pass.
         EXPECT_EQ(NativeCalls(bridge, id, "call", {"5000000000", "-3"}), "no failure");
         EXPECT_EQ(heard, (std::vector<int64_t>{5000000000, -3}));
     }},
    {"a listener of two strings and a JSON object",
     [](FakeBridge& bridge) {
         std::string heard;
         int64_t id = HandOver(bridge, System::Action<std::optional<std::string>, std::optional<std::string>, nlohmann::ordered_json>(
                                           [&](std::optional<std::string> a, std::optional<std::string> b, nlohmann::ordered_json c) {
                                               heard = a.value_or("null") + "|" + b.value_or("null") + "|" + c.dump();
                                           }));
         // Each argument is read by the type the callback declares: the quoted topic loses its
         // quotes, the word null becomes an absent string, and the object stays JSON.
         EXPECT_EQ(NativeCalls(bridge, id, "call", {"\"topic\"", "null", "{\"k\":[1,2]}"}), "no failure");
         EXPECT_EQ(heard, "topic|null|{\"k\":[1,2]}");
     }},
    {"the consent shape: a native callable and a flag, called back",
     [](FakeBridge& bridge) {
         bool reselect = false;
         int64_t id = HandOver(bridge, System::Action<System::Action<>, bool>([&](System::Action<> again, bool flag) {
                                   reselect = flag;
                                   // The received callable is a proxy for native object 55, so
                                   // calling it sends "call" back out while the incoming call is
                                   // still running.
                                   again();
                               }));
         EXPECT_EQ(NativeCalls(bridge, id, "call", {"{\"__ref\":55,\"__type\":\"remotePlatform\"}", "True"}), "no failure");
         EXPECT_TRUE(reselect);
         auto calls = bridge.Remote->Calls();
         ASSERT_EQ(calls.size(), 1u);
         EXPECT_EQ(calls[0].Ref, 55);
         EXPECT_EQ(calls[0].Name, "call");
         EXPECT_TRUE(calls[0].Args.empty());
         // The callback held the only copy as its parameter, so the release has already gone out
         // by the time the call returns.
         EXPECT_EQ(bridge.Remote->Released(), std::vector<int64_t>{55}) << "the callable owned its proxy and is gone";
     }},
    {"a progress getter called repeatedly",
     [](FakeBridge& bridge) {
         int progress = 0;
         // The answer grows with every call, so 1, 2, 3 below proves that each use of the getter
         // asks the native side again and no value is cached.
         bridge.Remote->Reply = [&](const SentCall&) {
             ++progress;
             return InvokeResult{"{\"current\":" + std::to_string(progress) + ",\"total\":100}", std::nullopt};
         };
         std::vector<int64_t> seen;
         using Getter = System::Func<std::optional<DownloadProgress>>;
         int64_t id = HandOver(bridge, System::Action<Getter>([&](Getter current) {
                                   for (int i = 0; i < 3; ++i) seen.push_back(current()->Current);
                               }));
         EXPECT_EQ(NativeCalls(bridge, id, "call", {"{\"__ref\":66,\"__type\":\"remotePlatform\"}"}), "no failure");
         EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
         for (const SentCall& call : bridge.Remote->Calls()) EXPECT_EQ(call.Ref, 66);
     }},
    {"a callable from native arriving as the text null fails to convert",
     [](FakeBridge& bridge) {
         // A callable given as the word null is refused rather than turned into an empty callback,
         // so program code is not handed one it cannot call.
         EXPECT_NE(FailureOf([&] { FromNative<System::Action<>>(bridge, "null"); }).find("proxyInstance == null!"),
                   std::string::npos);
         // The "__type" member may be missing; the numeric "__ref" is enough to make the proxy.
         EXPECT_FALSE(FromNative<System::Action<>>(bridge, "{\"__ref\":8}") == nullptr);
     }},
    {"awaiting twice sends two awaiter ids; a void success arrives as null",
     [](FakeBridge& bridge) {
         auto awaitable = FromNative<std::shared_ptr<IAwaitable<CrossVoid>>>(bridge, "{\"__ref\":70,\"__type\":\"remotePlatform\"}");
         int successes = 0;
         auto awaiter = Awaiter::Create<CrossVoid>([&](const CrossVoid&) { ++successes; }, [](std::exception_ptr) {},
                                                   Awaiter::AwaiterFlags::Base);
         awaitable->Await(awaiter);
         awaitable->Await(awaiter);
         auto calls = bridge.Remote->Calls();
         ASSERT_EQ(calls.size(), 2u);
         EXPECT_EQ(calls[0].Name, "await");
         // Each Await converts the awaiter again, and each conversion registers it anew, so the
         // two calls carry different ids for the same object.
         EXPECT_NE(calls[0].Args, calls[1].Args);
         // The second id is used, which shows that it leads to the shared awaiter. The text is not
         // valid JSON, yet a void success accepts it because there is no value to read.
         EXPECT_EQ(NativeCalls(bridge, IdOf(*calls[1].Args[0]), "onSuccess", {"whatever comes"}), "no failure");
         EXPECT_EQ(successes, 1);
     }},
    {"an error reply to await throws and never reaches OnError",
     [](FakeBridge& bridge) {
         // The second half of the pair is the error, given as JSON with a code and a message.
         bridge.Remote->Reply = [](const SentCall&) {
             return InvokeResult{std::nullopt, R"({"code":903001,"message":"no fill"})"};
         };
         auto awaitable = FromNative<std::shared_ptr<IAwaitable<int32_t>>>(bridge, "{\"__ref\":71}");
         int errors = 0;
         auto awaiter = Awaiter::Create<int32_t>([](const int32_t&) {}, [&](std::exception_ptr) { ++errors; },
                                                 Awaiter::AwaiterFlags::OneChance);
         // The error is thrown out of Await itself and the awaiter hears nothing, so a caller that
         // relies on OnError alone would miss it.
         EXPECT_THROW(awaitable->Await(awaiter), Brenn::Base::NativeEx);
         EXPECT_EQ(errors, 0);
     }},
    {"IsCanceled without a text is false; cancel goes out",
     [](FakeBridge& bridge) {
         auto handle = FromNative<std::shared_ptr<IDisposable>>(bridge, "{\"__ref\":72}");
         // The default Reply holds no text, and an absent text read as a boolean gives its default
         // value, false.
         EXPECT_FALSE(handle->IsCanceled());
         handle->Cancel();
         auto calls = bridge.Remote->Calls();
         ASSERT_EQ(calls.size(), 2u);
         EXPECT_EQ(calls[0].Name, "isCanceled");
         EXPECT_EQ(calls[1].Name, "cancel");
         bridge.Remote->Reply = [](const SentCall&) { return InvokeResult{"maybe", std::nullopt}; };
         // A text that is present must be a valid boolean: "maybe" throws and is not taken as
         // false.
         EXPECT_THROW(handle->IsCanceled(), System::FormatException);
     }},
    {"a native awaiter is driven from the program",
     [](FakeBridge& bridge) {
         auto awaiter = FromNative<std::shared_ptr<IAwaiter<int32_t>>>(bridge, "{\"__ref\":73}");
         awaiter->OnSuccess(5);
         Brenn::Base::NativeExData data;
         data.Code = 906002;
         data.Message = "declined";
         // An exception cannot cross the bridge as an object, so its data goes out as JSON, which
         // the check on the code below looks into.
         awaiter->OnError(std::make_exception_ptr(Brenn::Base::NativeEx(data)));
         awaiter->OnSubscribe(nullptr);
         auto calls = bridge.Remote->Calls();
         ASSERT_EQ(calls.size(), 3u);
         EXPECT_EQ(calls[0].Args, ArgStrings{"5"});
         EXPECT_EQ(calls[1].Name, "onError");
         EXPECT_NE(calls[1].Args[0]->find("\"code\":906002"), std::string::npos) << *calls[1].Args[0];
         EXPECT_EQ(calls[2].Name, "onSubscribe");
         // The id is 0 because neither the number nor the error sent before it was registered; the
         // null handle is the first entry of this registry.
         EXPECT_EQ(calls[2].Args[0], "{\"__ref\":0,\"__type\":\"engine\"}") << "a null handle still travels by reference";
     }},
};

// Combines the reset around each test with the table row as its parameter, so no scenario sees
// state left by another.
class DelegateAndAsyncTest : public BridgeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DelegateAndAsyncTest, Case) {
    // The bridge is local to the body, so it is destroyed, proxies and context included, before
    // the fixture's destructor resets the global state.
    FakeBridge bridge;
    GetParam().Run(bridge);
}

INSTANTIATE_TEST_SUITE_P(Table, DelegateAndAsyncTest, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.Label; *c != '\0'; ++c) {
        // Googletest accepts neither spaces nor punctuation in a parameter name. The cast is
        // needed because isalnum is undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
});

} // namespace
