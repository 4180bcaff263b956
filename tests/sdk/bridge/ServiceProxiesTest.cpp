// The generated service proxies against the simulated native side, driven
// from the contract table: every operation of every service goes out under
// its native name with one argument per parameter in the form its declared
// type gives (the native side decodes strictly), and its answer comes back
// as the declared result type.

#include "BridgeTestSupport.h"

#include "sdk/bridge/impl/NativeInvocationHandler.h"
#include "sdk/bridge/simulated/NativeSkeleton.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/ServiceContract.h"
#include "sdk/core/services/IAccountService.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IProtocolService.h"
#include "sdk/core/services/IUDPService.h"
#include "sdk/core/services/IWechatShareService.h"
#include "sdk/core/services/IWwise.h"

#include <map>

namespace {

using namespace BridgeTests;
using Quillon::BrennSDK::Services::PresetObject::ResultKind;
using Wendal::Platform::Simulated::NativeSkeleton;

// What a sample callable or listener hears.
class Recorder : public Wendal::Cross::Api::IErasedReceiver {
public:
    // The lock lets callbacks arrive on several threads without corrupting the vector. The answer
    // is an empty value, so a sample callable hears the call but gives nothing back.
    Boxed Receive(std::string_view operation, std::span<const Boxed>) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        heard.emplace_back(operation);
        return {};
    }
    // Read by the tests without taking the lock, so it may be read only while no callback can be
    // running.
    std::vector<std::string> heard;

private:
    std::mutex m_Lock;
};

// A value of each contract type, not its default where that is easy.
Boxed Sample(Type type, const std::shared_ptr<Recorder>& recorder) {
    // The tests below go from exact types to implementable ones to JSON guesses, and the first
    // match wins. Here 5000000000 lies above 2^32, so a cut to 32 bits would arrive as 705032704
    // and show. 1.5 and -2.25 are exact in binary, so no rounding blurs the comparison.
    if (type == TypeOf<int32_t>()) return Boxed::Of<int32_t>(-7);
    if (type == TypeOf<int64_t>()) return Boxed::Of<int64_t>(5000000000);
    if (type == TypeOf<float>()) return Boxed::Of<float>(1.5f);
    if (type == TypeOf<double>()) return Boxed::Of<double>(-2.25);
    if (type == TypeOf<bool>()) return Boxed::Of<bool>(true);
    // The quote inside the text makes the encoder escape it; an unescaped one would break the JSON
    // string.
    if (type == TypeOf<std::optional<std::string>>()) return Boxed::Of<std::optional<std::string>>("te\"xt");
    // Listeners and callables from one run share the one recorder, so a caller must compare how
    // much it has heard before and after, not the total.
    if (type->CanImplement()) return type->Implement(recorder);
    // The texts are all valid JSON, so an exception here means that the type refused the shape,
    // and the next one is tried. Filled forms come before empty ones, so a type that takes either
    // gets one with content.
    for (const char* json : {R"({"k":"v"})", "{}", R"(["a"])", "[]", "3", R"("text")"}) {
        try {
            return type->FromJson(nlohmann::ordered_json::parse(json));
        } catch (const std::exception&) {
        }
    }
    // This marks the test as failed without stopping it, and the null value lets the loop go on to
    // the remaining operations.
    ADD_FAILURE() << "no sample of " << type->FullName();
    return Boxed::Null(type);
}

// Boxed values are compared by their text under the declared type. A type with no codec gives the
// same fixed text for any value, so equality then says nothing about the content.
std::string JsonOf(Type type, const Boxed& value) {
    return type->HasJsonCodec() ? System::Json::SerializeValue(type->ToJson(value)) : "(no JSON)";
}

class ServiceProxiesTest : public BridgeTest {
protected:
    // GoogleTest builds a new fixture for each test, so each body starts with the native SDK
    // already installed.
    ServiceProxiesTest() { InstallNativeSdk(); }

    // The proxy of a service found the way the service manager finds it.
    Boxed ProxyOf(const NativeSkeleton& skeleton) {
        // The interface is known here only as a run-time type, so the templated GetService cannot
        // be used. The cast reaches the proxy behind the service manager for its context, and
        // reference -1 addresses the manager itself.
        auto manager = std::dynamic_pointer_cast<Wendal::Cross::Impl::BaseNativeProxy>(Brenn::Adapter::SDK::GetServiceManager());
        std::vector<std::pair<Type, Boxed>> name = {
            {TypeOf<std::optional<std::string>>(), Boxed::Of<std::optional<std::string>>(std::string(skeleton.ServiceName))}};
        return Wendal::Cross::Impl::NativeInvocationHandler::InvokeTyped(manager->CrossContext(), -1, "findDefaultService",
                                                                        name, skeleton.Interface);
    }

    template <class T>
    std::shared_ptr<T> Service() {
        return Brenn::Adapter::SDK::GetService<T>();
    }
};

// Each round sends sample arguments through a proxy, then checks them twice: as raw text in the
// invoke log and as values the handler decoded. The handler's answer is checked on the way back.
TEST_F(ServiceProxiesTest, EveryOperationOfTheTableCrossesUnderItsNativeNameAndComesBackTyped) {
    auto recorder = std::make_shared<Recorder>();
    std::map<ResultKind, int> kinds;
    int operations = 0;
    for (const NativeSkeleton& skeleton : Wendal::Platform::Simulated::NativeSkeletons()) {
        SCOPED_TRACE(std::string(skeleton.ServiceName));
        // Contracts are filed under the interface name, so AccountService is looked up as
        // IAccountService.
        const auto* contract = Quillon::BrennSDK::Services::PresetObject::FindServiceContract("I" + std::string(skeleton.ServiceName));
        ASSERT_NE(contract, nullptr);
        Native->AddHandledService(skeleton.ServiceName);

        for (const auto& operation : contract->Operations) {
            // The method is matched by its program-side name. The native name comes from the
            // contract instead, and value() throws, failing the test, when the contract has none.
            const Wendal::Cross::Api::MethodInfo* method = nullptr;
            for (const auto& candidate : skeleton.Interface->Methods()) {
                if (candidate.Name == operation.Operation) method = &candidate;
            }
            ASSERT_NE(method, nullptr) << operation.Operation;
            std::string nativeName(contract->NativeMethodName(operation.Operation).value());
            SCOPED_TRACE(nativeName);
            ++operations;
            ++kinds[operation.Result];

            std::vector<Boxed> arguments;
            // Samples are pushed in parameter order, since the comparison below pairs them with
            // the parameters by index.
            for (Type parameter : method->Parameters) arguments.push_back(Sample(parameter, recorder));
            // A method without a result has a null return type, which Sample must not be given.
            Boxed answer = method->ReturnType ? Sample(method->ReturnType, recorder) : Boxed();
            // Fresh for each operation, so a handler that was never reached leaves it empty and
            // the size check below catches that whenever there are parameters.
            std::vector<Boxed> decoded;
            // Two operations may share a native name: the native side answers the first.
            Native->SetOperationHandler(std::string(skeleton.ServiceName), nativeName, [&](std::span<const Boxed> args) {
                // The span is only lent for the call, so its values are copied out. The lambda
                // refers to locals of this round and must not run after the round ends.
                decoded.assign(args.begin(), args.end());
                return answer;
            });

            Boxed proxy = ProxyOf(skeleton);
            ASSERT_FALSE(proxy.IsNull());
            // Finding the proxy is itself a logged call, so the log is cleared after it; otherwise
            // the count of one below would not hold.
            Native->ClearInvokeLog();
            Boxed result = method->Invoke(proxy, arguments);

            auto log = Native->InvokeLog();
            // Fatal on mismatch, because the next lines index the first record.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].FuncName, nativeName);
            EXPECT_EQ(log[0].Args.size(), method->Parameters.size());
            ASSERT_EQ(decoded.size(), arguments.size()) << "the native side read every argument";
            for (size_t i = 0; i < arguments.size(); ++i) {
                Type type = method->Parameters[i];
                if (type->CanImplement()) {
                    EXPECT_FALSE(decoded[i].IsNull()) << "parameter " << i << " held by reference";
                } else {
                    EXPECT_EQ(JsonOf(type, decoded[i]), JsonOf(type, arguments[i])) << "parameter " << i;
                }
            }
            switch (operation.Result) {
            case ResultKind::None: EXPECT_TRUE(result.IsNull()); break;
            case ResultKind::Awaitable: EXPECT_FALSE(result.IsNull()) << "an awaitable proxy"; break;
            // The answer was built on the recorder, so invoking the returned proxy must travel to
            // the native side and end in one more heard entry. The count is taken first because
            // earlier operations used the same recorder.
            case ResultKind::Action: {
                ASSERT_FALSE(result.IsNull());
                size_t heard = recorder->heard.size();
                method->ReturnType->Methods().front().Invoke(result, {});
                EXPECT_EQ(recorder->heard.size(), heard + 1) << "calling it sends \"call\"";
                break;
            }
            case ResultKind::Value:
                EXPECT_EQ(JsonOf(method->ReturnType, result), JsonOf(method->ReturnType, answer));
                break;
            }
        }
    }
    // The four kinds add up to the total: 176 + 108 + 111 + 4 = 399. Adding an operation to the
    // table means raising the total and the count of its kind.
    EXPECT_EQ(operations, 399);
    EXPECT_EQ(kinds[ResultKind::None], 176);
    EXPECT_EQ(kinds[ResultKind::Awaitable], 108);
    EXPECT_EQ(kinds[ResultKind::Value], 111);
    EXPECT_EQ(kinds[ResultKind::Action], 4);
    // The proxies were locals of the loop and are gone by now. The frames are stepped before
    // counting, so keep this order.
    m_Frames.Step(2);
    EXPECT_EQ(Native->LiveObjectCount(), 0u) << "every proxy and handed-out object released";
}

// The usual rule lowers the first letter, as in setPosition for SetPosition. These names depart
// from it: the rule would give checkIOSPermissionGranted and onShareAppMessage, and three others
// keep their capital.
TEST_F(ServiceProxiesTest, TheNativeNamesOffTheRule) {
    using namespace Quillon::BrennSDK::Services;
    for (const char* service : {"DeviceService", "WechatShareService", "ProtocolService", "UDPService"}) {
        Native->AddHandledService(service);
    }
    // The operation's declared result is an awaitable, so the handler has to return one. Nothing
    // awaits it, so the recorder behind it is not used.
    Native->SetOperationHandler("DeviceService", "checkiOSPermissionGranted", [](std::span<const Boxed>) {
        return TypeOf<std::shared_ptr<Brenn::Base::Api::IAwaitable<int32_t>>>()->Implement(std::make_shared<Recorder>());
    });
    for (const char* name : {"shareAppMessage", "ShowThirdPartyCheckList", "ShowPersonalCheckList", "Connect"}) {
        // The name is compared through std::string because == on two char pointers would compare
        // addresses.
        Native->SetOperationHandler(name == std::string("shareAppMessage") ? "WechatShareService"
                                    : name == std::string("Connect")       ? "UDPService"
                                                                           : "ProtocolService",
                                    name, [](std::span<const Boxed>) { return Boxed(); });
    }
    Native->ClearInvokeLog();
    Service<IDeviceService>()->CheckIOSPermissionGranted("camera");
    ShareAppMessage message;
    message.Title = "t";
    Service<IWechatShareService>()->OnShareAppMessage(message);
    Service<IWechatShareService>()->ShareAppMessage(message);
    Service<IProtocolService>()->ShowThirdPartyCheckList();
    Service<IProtocolService>()->ShowPersonalCheckList();
    Service<IUDPService>()->Connect("udp-1", "127.0.0.1", 9000, 30);

    std::vector<std::string> names;
    std::vector<ArgStrings> arguments;
    for (const auto& record : Native->InvokeLog()) {
        // Looking up a service goes through the service manager under reference -1. Skipping those
        // records leaves just the operations, in call order, which the indexes below depend on.
        if (record.Ref == -1) continue;
        names.push_back(record.FuncName);
        arguments.push_back(record.Args);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"checkiOSPermissionGranted", "shareAppMessage", "shareAppMessage",
                                               "ShowThirdPartyCheckList", "ShowPersonalCheckList", "Connect"}));
    EXPECT_EQ(arguments[1], arguments[2]) << "both share operations send the same argument";
    // Strings travel as quoted JSON and integers as bare digits.
    EXPECT_EQ(arguments[5], (ArgStrings{"\"udp-1\"", "\"127.0.0.1\"", "9000", "30"}));
}

TEST_F(ServiceProxiesTest, SetPositionSendsItsTenArgumentsInOrderAndAVoidErrorThrows) {
    using namespace Quillon::BrennSDK::Services;
    Native->AddHandledService("Wwise");
    Native->SetOperationHandler("Wwise", "setPosition", [](std::span<const Boxed>) { return Boxed::Of<int32_t>(0); });
    // A raw handler writes the reply itself: the first half is the result, the second the error
    // JSON. Here only the error is filled in.
    Native->SetRawHandler("Wwise", "term", [](const ArgStrings&) {
        return InvokeResult{std::nullopt, R"({"code":2199999,"message":"sound engine busy","sub_code":4})"};
    });
    // Fetched before the log is cleared, so that the lookup does not count as a second record.
    auto wwise = Service<IWwise>();
    Native->ClearInvokeLog();
    // The values sit at the edges of number formatting: 1e21 and 1e-7f switch to exponents, 0.1f
    // must stay 0.1 and not show its binary tail, -2.0f loses its fraction, and -0.0f keeps its
    // sign.
    EXPECT_EQ(wwise->SetPosition(3, 1.5, -0.25, 1e21, 0.1f, -2.0f, 3.5f, 1e-7f, 100.0f, -0.0f), 0);
    ASSERT_EQ(Native->InvokeLog().size(), 1u);
    EXPECT_EQ(Native->InvokeLog()[0].Args,
              (ArgStrings{"3", "1.5", "-0.25", "1E+21", "0.1", "-2", "3.5", "1E-07", "100", "-0"}));
    try {
        // Term has no result to carry a failure, so the exception is the only way the caller
        // learns of it. Code, sub_code and message must each reach their own field.
        wwise->Term();
        ADD_FAILURE() << "no error";
    } catch (const Brenn::Base::NativeEx& e) {
        EXPECT_EQ(e.Code, 2199999);
        EXPECT_EQ(e.SubCode, 4);
        EXPECT_EQ(e.Message, "sound engine busy");
    }
}

// The program side gives the listener a new reference id at each crossing, even for the same
// object, so the two argument texts differ.
TEST_F(ServiceProxiesTest, TheSameListenerRegisteredTwiceTravelsUnderTwoIdsAndStaysTwice) {
    Native->AddHandledService("AccountService");
    Native->SetOperationHandler("AccountService", "registerAccountEventListener", [](std::span<const Boxed>) { return Boxed(); });
    auto account = Service<Quillon::BrennSDK::Services::IAccountService>();
    auto listener = std::make_shared<NullListener>();
    Native->ClearInvokeLog();
    account->RegisterAccountEventListener(listener);
    account->RegisterAccountEventListener(listener);
    auto log = Native->InvokeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].Args, log[1].Args);
    // Nothing has released either id, so the native side still holds both.
    EXPECT_EQ(Native->HeldProgramReferences().size(), 2u);
}

} // namespace
