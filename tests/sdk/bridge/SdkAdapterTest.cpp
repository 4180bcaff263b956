// The SDK adapter over the simulated Android side: the service manager built
// once, services found by their native names, the whole road of an SDK call
// (service, listener, awaitable, outcome one frame later on the main
// thread), and nothing left behind once the proxies go.

#include "BridgeTestSupport.h"

#include "kiln/engine/Application.h"
#include "sdk/bridge/adapter/ProxyInfoHelper.h"
#include "sdk/bridge/adapter/ServiceManagerProxy.h"
#include "sdk/bridge/adapter/Singleton.h"
#include "sdk/bridge/gen/GenClass_IAccountService.h"
#include "sdk/bridge/gen/GenClass_ILoginService.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/CrossBool.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/registry/ServiceManager.h"
#include "sdk/core/services/IAccountService.h"
#include "sdk/core/services/ILogService.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/IWechatShareService.h"

#include <atomic>
#include <thread>

namespace {

using namespace BridgeTests;
using Brenn::Adapter::SDK;
using Brenn::Base::Api::Awaiter;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::AccountEventType;
using Quillon::BrennSDK::Services::IAccountEventListener;
using Quillon::BrennSDK::Services::IAccountService;
using Quillon::BrennSDK::Services::ILoginService;
using Quillon::BrennSDK::Services::IUserStateListener;
using Quillon::BrennSDK::Services::UserInfo;

// A login service of the native side, written in C++.
class FakeLoginService : public ILoginService {
public:
    std::shared_ptr<Brenn::Base::Api::IAwaitable<std::shared_ptr<const UserInfo>>> Login() override {
        // The body counts up before it builds the user, so the UID tells which run made it: the
        // first gives "u1", the second "u2".
        return Brenn::Base::Api::Awaitable::Create<std::shared_ptr<const UserInfo>>(
            [this](std::shared_ptr<IAwaiter<std::shared_ptr<const UserInfo>>> awaiter) {
                ++logins;
                auto user = std::make_shared<UserInfo>();
                user->UID = "u" + std::to_string(logins.load());
                awaiter->OnSuccess(user);
            },
            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }
    // Stands for a void operation that fails, to show that its error still reaches the caller
    // although there is no result to wait for.
    void Logout() override { throw Brenn::Base::NativeEx("not signed in"); }
    System::Action<> RegisterUserStateListener(const std::shared_ptr<IUserStateListener>& l) override {
        listener = l;
        // The callable holds a plain pointer to this service, so the service has to outlive it. It
        // counts its runs and leaves listener in place.
        return System::Action<>([this] { ++unregistered; });
    }

    std::atomic<int> logins{0};
    std::shared_ptr<IUserStateListener> listener;
    std::atomic<int> unregistered{0};
};

class AccountListener : public IAccountEventListener {
public:
    void OnAccountEvent(AccountEventType type, const nlohmann::ordered_json& payload) override {
        // One entry is the number of the event type, a space and the payload as JSON, for example:
        // 0 {"left":0}.
        events.push_back(std::to_string(static_cast<int>(type)) + " " + payload.dump());
        // Entry i belongs to events[i]. Neither vector is locked, which works because the events
        // are delivered on the one thread that pumps the frames.
        onMain.push_back(System::Threading::MainThread::IsMainThread());
    }
    std::vector<std::string> events;
    std::vector<bool> onMain;
};

class SdkAdapterTest : public BridgeTest {
protected:
    // The simulated native side has to be there before a test first asks for the service manager,
    // since the manager is built once and then kept.
    SdkAdapterTest() { InstallNativeSdk(); }
    ~SdkAdapterTest() override {
        // Undoes what the web target test changes, the platform and the in-process manager, so
        // that the next test starts from the default.
        KilnEngine::Application::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
    }

    // The account service of the native side: "bind" answers an awaitable
    // that succeeds and tells the registered listener, "registerAccountEventListener" keeps it.
    void InstallAccountService() {
        Native->AddHandledService("AccountService");
        Native->SetOperationHandler("AccountService", "registerAccountEventListener", [this](std::span<const Boxed> args) {
            // Keeping the argument also keeps the program's reference alive: this is the one entry
            // that the first test still finds after all proxies are gone. A second registration
            // replaces the first.
            m_NativeListener = args[0].As<std::shared_ptr<IAccountEventListener>>();
            return Boxed();
        });
        Native->SetOperationHandler("AccountService", "bind", [this](std::span<const Boxed> args) {
            {
                std::lock_guard<std::mutex> guard(m_BoundLock); // bound from the callers' threads
                m_Bound.push_back(args[0].As<std::optional<std::string>>().value_or("null"));
            }
            // The argument is noted during the call itself, while the body of the awaitable
            // belongs to the later wait. A test can therefore check m_Bound before any frame has
            // run, though no outcome has arrived yet.
            return Boxed::Of(Brenn::Base::Api::Awaitable::Create<CrossVoid>(
                [this](std::shared_ptr<IAwaiter<CrossVoid>> awaiter) {
                    awaiter->OnSuccess(CrossVoid{});
                    // Tests that bind without registering a listener get the success alone. With a
                    // listener the success is reported first and the event after it.
                    if (m_NativeListener) {
                        m_NativeListener->OnAccountEvent(AccountEventType::USER_RUN_OUT_PLAYTIME, {{"left", 0}});
                    }
                },
                Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught));
        });
    }

    static size_t RegistryCount() {
        // The registry is reached through the service manager's proxy, so this works only where
        // the manager is a native proxy. On the web target the in-process manager serves instead.
        auto proxy = std::dynamic_pointer_cast<Wendal::Cross::Impl::BaseNativeProxy>(SDK::GetServiceManager());
        return std::static_pointer_cast<Wendal::Cross::Impl::DefaultReferenceManager>(
                   proxy->CrossContext()->ReferenceManager())
            ->Count();
    }

    std::shared_ptr<IAccountEventListener> m_NativeListener;
    std::mutex m_BoundLock;
    std::vector<std::string> m_Bound;
};

TEST_F(SdkAdapterTest, AnAccountBindReachesItsAwaiterAndListenerOnTheMainThreadAndLeavesNothingBehind) {
    // Makes the test's own thread the main one, so that the checks of IsMainThread have a defined
    // answer.
    System::Threading::MainThread::SetCurrentAsMain();
    InstallAccountService();
    auto listener = std::make_shared<AccountListener>();
    std::vector<std::string> outcomes;
    {
        // The service and the awaitable live only in this block. Their proxies are dropped at its
        // end, before the frame that delivers the outcome, which must arrive all the same.
        std::shared_ptr<IAccountService> account = SDK::GetService<IAccountService>();
        ASSERT_NE(account, nullptr);
        account->RegisterAccountEventListener(listener);
        auto bind = account->Bind("wechat");
        ASSERT_NE(bind, nullptr);
        bind->Await(Awaiter::Create<CrossVoid>(
            [&](const CrossVoid&) { outcomes.push_back(System::Threading::MainThread::IsMainThread() ? "ok on main" : "ok elsewhere"); },
            [&](std::exception_ptr e) { outcomes.push_back(System::DescribeException(e)); },
            Awaiter::AwaiterFlags::OneChance));
        EXPECT_TRUE(outcomes.empty()) << "nothing arrives before the next frame";
        EXPECT_TRUE(listener->events.empty());
    }
    EXPECT_EQ(m_Bound, std::vector<std::string>{"wechat"});
    m_Frames.Step();
    EXPECT_EQ(outcomes, std::vector<std::string>{"ok on main"});
    // The leading 0 is the number of USER_RUN_OUT_PLAYTIME. The event arrived in the same frame as
    // the outcome of the bind.
    EXPECT_EQ(listener->events, std::vector<std::string>{"0 {\"left\":0}"});
    EXPECT_EQ(listener->onMain, std::vector<bool>{true});

    // Every proxy was dropped (service, awaitable, the subscription handle the
    // one-shot awaiter ignores): after a frame the native side holds nothing
    // and the program's registry only the listener.
    m_Frames.Step();
    EXPECT_EQ(Native->LiveObjectCount(), 0u);
    EXPECT_EQ(RegistryCount(), 1u);
    // The same listener seen from the other side: the native service still holds the reference
    // that the program's registry counts.
    EXPECT_EQ(Native->HeldProgramReferences().size(), 1u);
}

TEST_F(SdkAdapterTest, TheServiceManagerIsBuiltOnceAndLooksServicesUpByNativeName) {
    Native->AddService<ILoginService>(std::make_shared<FakeLoginService>());
    Native->AddService<ILoginService>(std::make_shared<FakeLoginService>(), "WeChat");
    // Capturing starts before the first request because the line is printed while the manager is
    // built. Two requests with a single line in the output show that the second one built nothing.
    testing::internal::CaptureStdout();
    auto manager = SDK::GetServiceManager();
    EXPECT_EQ(SDK::GetServiceManager(), manager);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "KILN_ANDROID\n");

    // The log below is read by position, so these four lookups must keep their order. Its size of
    // 4 also shows that fetching the manager sent nothing by itself.
    EXPECT_NE(SDK::GetService<ILoginService>(), nullptr);
    EXPECT_NE(SDK::GetService<ILoginService>("WeChat"), nullptr);
    EXPECT_NE(SDK::GetService<ILoginService>(Quillon::BrennSDK::Services::Types::ImplType::WeChat), nullptr);
    EXPECT_EQ(SDK::GetService<IAccountService>(), nullptr) << "absent: a build without that module";
    auto log = Native->InvokeLog();
    ASSERT_EQ(log.size(), 4u);
    // The service manager is the native side's preset object and is addressed by the fixed id -1,
    // with no earlier call to obtain it.
    EXPECT_EQ(log[0].Ref, -1);
    EXPECT_EQ(log[0].FuncName, "findDefaultService");
    // Arguments are logged as sent, as JSON text, which is why the name carries quotes of its own.
    EXPECT_EQ(log[0].Args, ArgStrings{"\"LoginService\""});
    EXPECT_EQ(log[1].FuncName, "findService");
    EXPECT_EQ(log[1].Args, (ArgStrings{"\"LoginService\"", "\"WeChat\""}));
    EXPECT_EQ(log[2].Args, (ArgStrings{"\"LoginService\"", "\"WeChat\""})) << "the enumeration value's name";
    EXPECT_EQ(log[3].Args, ArgStrings{"\"AccountService\""});
}

TEST_F(SdkAdapterTest, LookupFailures) {
    // The reply is the text null, not a missing result. The lookup fails with a message that names
    // both the requested interface and the text received.
    Native->SetRawHandler("", "findDefaultService", [](const ArgStrings&) { return InvokeResult{"null", std::nullopt}; });
    EXPECT_NE(FailureOf([] { SDK::GetService<ILoginService>(); })
                  .find("[WENDAL.CROSS]proxyInstance == null!(type:Quillon.BrennSDK.Services.ILoginService, retStr:null)"),
              std::string::npos);

    // Drops the call made just above, so that the empty log checked below speaks only for the
    // lookup of ILogService.
    Native->ClearInvokeLog();
    EXPECT_EQ(FailureOf([] { SDK::GetService<Quillon::BrennSDK::Native::Server::Svinner::ILogService>(); }),
              "System.Collections.Generic.KeyNotFoundException: type:Quillon.BrennSDK.Native.Server.Svinner.ILogService "
              "not found!");
    EXPECT_TRUE(Native->InvokeLog().empty()) << "nothing is sent for an interface without a native name";

    // Replaces the handler set at the top of the test. An error element raises a NativeEx that
    // carries the native code unchanged to the caller.
    Native->SetRawHandler("", "findDefaultService", [](const ArgStrings&) {
        return InvokeResult{std::nullopt, R"({"code":2199998,"message":"no such module"})"};
    });
    try {
        SDK::GetService<ILoginService>();
        ADD_FAILURE() << "no error";
    } catch (const Brenn::Base::NativeEx& e) {
        EXPECT_EQ(e.Code, 2199998);
    }
    auto proxy = std::dynamic_pointer_cast<Brenn::Services::PresetObject::ServiceManagerProxy>(SDK::GetServiceManager());
    // The proxy finds services by native name only; the lookup by service and implementation type
    // throws in place of returning a service.
    EXPECT_THROW(proxy->GetServiceByTypes(Quillon::BrennSDK::Services::PresetObject::ServiceQuery::Of<ILoginService>(),
                                          Quillon::BrennSDK::Services::Types::ServiceType::LoginService,
                                          Quillon::BrennSDK::Services::Types::ImplType::Default),
                 System::NotImplementedException);
}

TEST_F(SdkAdapterTest, OnTheWebTargetTheInProcessManagerServes) {
    // The platform must be set before the manager is first requested, because that request decides
    // which kind of manager is built.
    KilnEngine::Application::SetPlatform(KilnEngine::RuntimePlatform::WebGLPlayer);
    testing::internal::CaptureStdout();
    auto manager = SDK::GetServiceManager();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::dynamic_pointer_cast<Quillon::BrennSDK::Services::PresetObject::ServiceManager>(manager), nullptr);
    EXPECT_EQ(printed.find("KILN_ANDROID"), std::string::npos);
    EXPECT_NE(printed.find("_initServiceManager"), std::string::npos);
    EXPECT_TRUE(Native->InvokeLog().empty());
}

TEST_F(SdkAdapterTest, ImplementationsAnswerInTheBridgesForms) {
    // The test keeps the native object itself, so that it can play the native side directly and
    // read its counters without crossing the bridge.
    auto login = std::make_shared<FakeLoginService>();
    Native->AddService<ILoginService>(login);
    auto service = SDK::GetService<ILoginService>();

    // A listener it holds is called back through the pump; the callable it
    // hands out answers "call".
    class StateListener : public IUserStateListener {
    public:
        void onLogin(const std::optional<Quillon::BrennSDK::Services::AccessToken>&) override { ++logins; }
        void onLogout(int32_t type) override { logouts.push_back(type); }
        int logins = 0;
        std::vector<int32_t> logouts;
    };
    auto state = std::make_shared<StateListener>();
    System::Action<> unregister = service->RegisterUserStateListener(state);
    ASSERT_TRUE(unregister);
    // Called as native code would call it. The call is only queued here, so logouts stays empty
    // until the next frame runs it.
    login->listener->onLogout(3);
    EXPECT_TRUE(state->logouts.empty());
    m_Frames.Step();
    EXPECT_EQ(state->logouts, std::vector<int32_t>{3});
    unregister();
    unregister();
    // The callable is not used up by its first run: each of the two calls crosses to the native
    // side at once, with no frame between them.
    EXPECT_EQ(login->unregistered, 2);

    std::vector<std::string> users;
    service->Login()->Await(Awaiter::Create<std::shared_ptr<const UserInfo>>(
        [&](const std::shared_ptr<const UserInfo>& user) { users.push_back(user ? user->UID.value_or("") : "null"); },
        [](std::exception_ptr) {}, Awaiter::AwaiterFlags::OneChance));
    m_Frames.Step();
    EXPECT_EQ(users, std::vector<std::string>{"u1"});

    try {
        // The operation has no result to convert, yet the error element of the reply is still
        // examined and thrown in the caller, with the native message kept.
        service->Logout();
        ADD_FAILURE() << "a void operation's error must throw";
    } catch (const Brenn::Base::NativeEx& e) {
        EXPECT_EQ(e.Message, "not signed in");
    }

    // Boxed results: CrossBool true only for "true", CrossVoid whatever comes.
    auto manager = std::dynamic_pointer_cast<Wendal::Cross::Impl::BaseNativeProxy>(SDK::GetServiceManager());
    auto converter = manager->CrossContext()->Converter();
    Type crossBool = TypeOf<Brenn::Base::Boxed::CrossBool>();
    // The comparison is exact and case-sensitive: "True" and "1" both give false without raising
    // an error.
    EXPECT_TRUE(converter->StringToValue(crossBool, "true").As<Brenn::Base::Boxed::CrossBool>().Value);
    EXPECT_FALSE(converter->StringToValue(crossBool, "True").As<Brenn::Base::Boxed::CrossBool>().Value);
    EXPECT_FALSE(converter->StringToValue(crossBool, "1").As<Brenn::Base::Boxed::CrossBool>().Value);
    EXPECT_TRUE(converter->StringToValue(TypeOf<CrossVoid>(), "anything at all").IsNull());
}

TEST_F(SdkAdapterTest, WithTheLogOpenAPasswordReachesNoLogLine) {
    Wendal::Cross::Impl::BrennLogger::OpenLog(true);
    InstallAccountService();
    // The login always ends in an error, so the run covers the log lines of the call and those of
    // a failed outcome.
    Native->SetOperationHandler("AccountService", "accountLogin", [](std::span<const Boxed>) {
        return Boxed::Of(Brenn::Base::Api::Awaitable::Create<std::shared_ptr<const UserInfo>>(
            [](std::shared_ptr<IAwaiter<std::shared_ptr<const UserInfo>>> awaiter) {
                awaiter->OnError(std::make_exception_ptr(Brenn::Base::NativeEx("wrong password")));
            },
            Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught));
    });
    KilnEngine::LogCapture log;
    auto account = SDK::GetService<IAccountService>();
    account->AccountLogin("player", "hunter2-secret")
        ->Await(Awaiter::Create<std::shared_ptr<const UserInfo>>([](const std::shared_ptr<const UserInfo>&) {},
                                                                 [](std::exception_ptr) {}, Awaiter::AwaiterFlags::OneChance));
    // The frames let the outcome arrive, so that lines logged on the way back are searched too.
    m_Frames.Step(2);
    bool sawCall = false;
    for (const KilnEngine::LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.condition.find("hunter2-secret"), std::string::npos) << entry.condition;
        // Arguments are logged by length alone, counted on the JSON text with its two quotes:
        // "player" has 6 characters and gives 8, "hunter2-secret" has 14 and gives 16.
        if (entry.condition.find("funName = accountLogin, arg = 2 (lengths 8, 16)") != std::string::npos) sawCall = true;
    }
    // Without this check the test would also pass if nothing had been logged, and the search for
    // the password would prove nothing.
    EXPECT_TRUE(sawCall) << "the call itself is logged";
}

TEST_F(SdkAdapterTest, TheAdapterSettings) {
    using Brenn::Adapter::AheadSetting;
    // A name can stand for a proxy class or for an interface. Both resolve to the shared-pointer
    // type, and an unknown name throws instead of giving null.
    EXPECT_EQ(AheadSetting::GetType("BrennSDK.Runtime.Adapter.Gen.GenClass_IAccountService"),
              TypeOf<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IAccountService>>());
    EXPECT_EQ(AheadSetting::GetType("Quillon.BrennSDK.Services.IAccountService"), TypeOf<std::shared_ptr<IAccountService>>());
    EXPECT_EQ(FailureOf([] { AheadSetting::GetType("Nope"); }), "System.InvalidOperationException: Type Nope not found");

    // One proxy class per interface; a second for the same interface stops the set-up.
    std::vector<AheadSetting::TypePair> twice = {
        {TypeOf<std::shared_ptr<IAccountService>>(), TypeOf<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IAccountService>>()},
        {TypeOf<std::shared_ptr<ILoginService>>(), TypeOf<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_ILoginService>>()},
        {TypeOf<std::shared_ptr<IAccountService>>(), TypeOf<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_ILoginService>>()},
    };
    // The third row repeats IAccountService with a different proxy class. The key alone decides,
    // so the set-up stops and does not let the later row win.
    EXPECT_NE(FailureOf([&] { AheadSetting::BuildServiceMap(twice); })
                  .find("An item with the same key has already been added. Key: Quillon.BrennSDK.Services.IAccountService"),
              std::string::npos);
    EXPECT_EQ(AheadSetting::ServiceMap().size(), 62u) << "58 services, three async proxies and the service manager";
    // These totals are fixed numbers and have to change together with the registered services. The
    // full list has three more entries than the service map.
    EXPECT_EQ(SDK::AllProxyMaps().size(), 65u);

    auto aliases = [](Type api) {
        // A table of one pair is enough, since only the operations of the interface are wanted.
        // The dictionary is returned as a copy because maps ends with this function.
        auto maps = Quillon::Adapter::ProxyInfoHelper::GetMethodsDic(std::vector<AheadSetting::TypePair>{{api, api}});
        return *maps.front().MethodsDic;
    };
    EXPECT_EQ(aliases(Wendal::Cross::Api::DefinitionOf<Wendal::Cross::Api::Definitions::IAwaiter>()),
              (Wendal::Cross::Export::MethodAliasDict{{"onError", "OnError"}, {"onSubscribe", "OnSubscribe"}, {"onSuccess", "OnSuccess"}}));
    auto share = aliases(TypeOf<std::shared_ptr<Quillon::BrennSDK::Services::IWechatShareService>>());
    EXPECT_EQ(share.at("shareAppMessage"), "ShareAppMessage") << "a later operation with the same native name replaces";
    EXPECT_EQ(aliases(TypeOf<std::shared_ptr<IAccountService>>()).at("getBindingList"), "GetBindingList");
}

struct Counted {
    Counted() { ++Made; }
    // Counts constructions over the life of the process, so the test sets it back to 0 before it
    // starts.
    static inline std::atomic<int> Made{0};
};

TEST(AdapterSingletonThreaded, ConcurrentFirstUsesMakeOneInstance) {
    Counted::Made = 0;
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each one writes its own slot and no lock is needed.
    std::vector<Counted*> seen(8);
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = Brenn::GameLogic::Core::Singleton<Counted>::Instance(); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(Counted::Made, 1);
    for (Counted* instance : seen) EXPECT_EQ(instance, seen.front());
    // Without this, a repeated run in the same process would find the instance already there and
    // count 0 constructions instead of 1.
    Brenn::GameLogic::Core::Singleton<Counted>::ResetForTests();
}

using SdkAdapterThreaded = SdkAdapterTest;

TEST_F(SdkAdapterThreaded, ProxyCallsFromFourThreadsWhileTheMainThreadPumps) {
    System::Threading::MainThread::SetCurrentAsMain();
    InstallAccountService();
    auto account = SDK::GetService<IAccountService>();
    auto listener = std::make_shared<AccountListener>();
    // Registered before the workers start: the bind handler reads the stored listener from their
    // threads without a lock, so it must not change from here on.
    account->RegisterAccountEventListener(listener);

    constexpr int Threads = 4;
    constexpr int CallsEach = 25;
    // These are atomic because the workers and the pumping thread touch them, and because an
    // awaiter run on the wrong thread must be counted correctly too.
    std::atomic<int> outcomes{0};
    std::atomic<int> offMain{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([&] {
            auto own = SDK::GetService<IAccountService>(); // a proxy of its own, dropped on this thread
            for (int i = 0; i < CallsEach; ++i) {
                own->Bind("wechat")->Await(Awaiter::Create<CrossVoid>(
                    [&](const CrossVoid&) {
                        if (!System::Threading::MainThread::IsMainThread()) ++offMain;
                        ++outcomes;
                    },
                    [](std::exception_ptr) {}, Awaiter::AwaiterFlags::OneChance));
            }
            ++finished;
        });
    }
    // This thread has to keep pumping, since the outcomes are delivered only in its frames. It
    // stops once all workers are done and all 4 * 25 = 100 outcomes are in. The limit of 2000
    // frames turns a lost outcome into a failed count below instead of an endless loop.
    for (int frame = 0; frame < 2000 && (finished < Threads || outcomes < Threads * CallsEach); ++frame) {
        m_Frames.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (auto& worker : workers) worker.join();
    m_Frames.Step(2);
    EXPECT_EQ(outcomes, Threads * CallsEach);
    EXPECT_EQ(offMain, 0) << "program awaiters run only on the main thread";
    // One listener hears all the binds, so it gets 100 events, whichever worker made the call.
    EXPECT_EQ(listener->events.size(), static_cast<size_t>(Threads * CallsEach));
    // The last service proxy still held has to go before the native objects are counted, and the
    // frames after it let the releases get through.
    account.reset();
    m_Frames.Step(2);
    EXPECT_EQ(Native->LiveObjectCount(), 0u);
    EXPECT_EQ(RegistryCount(), 1u) << "only the listener";
}

} // namespace
