// The local dispatcher: a native call of a program object reaches the
// operation its registered type declares, with every argument converted
// first; the facade factory; the reflection cache over records and
// dispatch tables.

#include "BridgeTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/impl/TypeMetadataHelper.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/records/AccessToken.h"
#include "sdk/core/services/IAccountEventListener.h"
#include "sdk/core/services/IUserStateListener.h"

#include <exception>

namespace {

using namespace BridgeTests;
using Quillon::BrennSDK::Services::AccessToken;
using Quillon::BrennSDK::Services::IAccountEventListener;
using Quillon::BrennSDK::Services::IUserStateListener;

// A listener with a public operation of its own that the interface does not declare.
class RecordingListener : public IUserStateListener {
public:
    // A missing token is noted as "null" and a token without a Uid as an empty text, so the two
    // cases stay apart in logins.
    void onLogin(const std::optional<AccessToken>& token) override { logins.push_back(token ? token->Uid.value_or("") : "null"); }
    void onLogout(int32_t type) override { logouts.push_back(type); }
    // Public on this class but absent from IUserStateListener. The listener is registered under
    // the interface type, so a dispatch of this name has to fail and the counter has to stay at 0.
    void Secret() { ++secrets; }

    std::vector<std::string> logins;
    std::vector<int32_t> logouts;
    int secrets = 0;
};

class LocalDispatchTest : public BridgeTest {
protected:
    // The reply, or the failure described.
    std::string Dispatch(int64_t ref, const std::string& name, ArgStrings args) {
        // A completed call fills reply with at least "(null, null)", so an empty reply can only
        // mean that Invoke threw before the assignment, and the failure text is returned instead.
        std::string reply;
        std::string failure = FailureOf([&] {
            InvokeResult result = m_Bridge.Remote->Local->Invoke(ref, name, args);
            reply = "(" + result.first.value_or("null") + ", " + result.second.value_or("null") + ")";
        });
        return reply.empty() ? failure : reply;
    }
    template <class T>
    int64_t Register(Type type, T value) {
        // T is named by the caller, so a RecordingListener is boxed as the interface pointer that
        // the type describes and not as its concrete class. The returned id is what Dispatch takes
        // as ref.
        return m_Bridge.Registry()->Ref(type, Boxed::Of<T>(std::move(value)));
    }

    FakeBridge m_Bridge;
};

TEST_F(LocalDispatchTest, MethodsAreFoundByTheRegisteredTypeAndArgumentsConvertedFirst) {
    auto listener = std::make_shared<RecordingListener>();
    Type listenerType = TypeOf<std::shared_ptr<IUserStateListener>>();
    int64_t listenerRef = Register<std::shared_ptr<IUserStateListener>>(listenerType, listener);
    // A registered id with a null object behind it, which fails differently from an id that was
    // never registered, such as 999 in the table.
    int64_t nullRef = Register<std::shared_ptr<IUserStateListener>>(listenerType, nullptr);

    std::vector<int32_t> successes;
    auto awaiter = Brenn::Base::Api::Awaiter::Create<int32_t>([&](const int32_t& v) { successes.push_back(v); },
                                                              [](std::exception_ptr) {},
                                                              Brenn::Base::Api::Awaiter::AwaiterFlags::Base);
    Type awaiterType = TypeOf<std::shared_ptr<Brenn::Base::Api::IAwaiter<int32_t>>>();
    int64_t awaiterRef = Register(awaiterType, awaiter);
    int64_t nullAwaiterRef = Register<std::shared_ptr<Brenn::Base::Api::IAwaiter<int32_t>>>(awaiterType, nullptr);
    // The boxed value is a System::Func while the entry is typed GeneralCallable, so the row for
    // "call" exercises a callable with a return value: 5 comes back as the text in "(5, null)".
    int64_t callableRef = Register(TypeOf<Wendal::Cross::Api::GeneralCallable>(), System::Func<int32_t>([] { return 5; }));

    const std::string missing = "System.MissingMethodException: Type: Quillon.BrennSDK.Services.IUserStateListener, Method:";
    struct Case {
        const char* Label;
        int64_t Ref;
        std::string Name;
        ArgStrings Args;
        // Compared as a prefix of the outcome, so a row can stop where the rest of the text does
        // not matter: "System.FormatException" matches with whatever message follows it.
        std::string Expected;
    };
    // The rows run in order against shared objects, and the totals after the loop depend on it:
    // the onSuccess row sends 7 before the OnSuccess row sends 8. A failing row must leave the
    // listener untouched, or its effect would show in those totals.
    const Case cases[] = {
        {"alias of the storage entry", awaiterRef, "onSuccess", {"7"}, "(null, null)"},
        {"the operation's own name where the entry has no alias", awaiterRef, "OnSuccess", {"8"}, "(null, null)"},
        {"no storage entry: the operation by name", listenerRef, "onLogin", {"{\"uid\":\"u1\"}"}, "(null, null)"},
        {"extra arguments ignored", listenerRef, "onLogout", {"3", "extra", "more"}, "(null, null)"},
        {"fewer arguments: not run", listenerRef, "onLogout", {},
         "System.ArgumentOutOfRangeException: Index was out of range: onLogout takes 1 arguments, got 0"},
        {"an argument its type cannot read: not run", listenerRef, "onLogout", {"x"}, "System.FormatException"},
        {"an unknown name", listenerRef, "onFly", {}, missing + "onFly expected"},
        {"a public method the type does not declare", listenerRef, "Secret", {}, missing + "Secret expected"},
        {"a null object by name: the lookup failure nested", nullRef, "onLogout", {"1"},
         missing + "onLogout expected <- System.NullReferenceException"},
        {"a null object through an alias: the failure itself", nullAwaiterRef, "onSuccess", {"1"},
         "System.NullReferenceException"},
        {"a plain callable: its own method", callableRef, "call", {}, "(5, null)"},
        {"a plain callable by another name", callableRef, "Invoke", {},
         "System.MissingMethodException: Type: System.Delegate, Method:Invoke expected"},
        {"an unknown id", 999, "call", {}, "System.Collections.Generic.KeyNotFoundException: objRef: 999 not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        std::string result = Dispatch(c.Ref, c.Name, c.Args);
        // substr stops at the end of a shorter result without throwing, so a result that is too
        // short simply compares unequal. The whole result is printed because the comparison shows
        // only the cut part.
        EXPECT_EQ(result.substr(0, c.Expected.size()), c.Expected) << result;
    }
    EXPECT_EQ(successes, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(listener->logins, std::vector<std::string>{"u1"});
    // Only the row with extra arguments got through. The row with no arguments and the row with
    // "x" were stopped before onLogout ran, or a second entry would stand here.
    EXPECT_EQ(listener->logouts, std::vector<int32_t>{3});
    EXPECT_EQ(listener->secrets, 0);
}

TEST_F(LocalDispatchTest, NativeArgumentsBecomeProxiesAndCallbacks) {
    // onSubscribe with a native handle: the awaiter gets a proxy of it.
    std::shared_ptr<Brenn::Base::Api::IDisposable> handle;
    auto awaiter = Brenn::Base::Api::Awaiter::Create<int32_t>(
        [](const int32_t&) {}, [](std::exception_ptr) {},
        [&](std::shared_ptr<Brenn::Base::Api::IDisposable> d) { handle = std::move(d); },
        Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance);
    int64_t awaiterRef = Register(TypeOf<std::shared_ptr<Brenn::Base::Api::IAwaiter<int32_t>>>(), awaiter);
    // The argument is JSON text for a reference: __ref is the id on the remote side, and __type
    // says that the object lives there. The converted object reaches the awaiter's third callback,
    // which stores it in handle.
    EXPECT_EQ(Dispatch(awaiterRef, "onSubscribe", {"{\"__ref\":31,\"__type\":\"remotePlatform\"}"}), "(null, null)");
    ASSERT_NE(handle, nullptr);
    // The reply has to be in place before IsCanceled, because that call goes out to the remote at
    // once and its answer, the JSON text true, becomes the bool.
    m_Bridge.Remote->Reply = [](const SentCall&) { return InvokeResult{"true", std::nullopt}; };
    EXPECT_TRUE(handle->IsCanceled());
    EXPECT_EQ(m_Bridge.Remote->Calls().back().Ref, 31);
    EXPECT_EQ(m_Bridge.Remote->Calls().back().Name, "isCanceled");

    // "call" with one argument on a wrapped one-argument callback.
    std::vector<std::string> heard;
    // Writing the callback as text also registers it. The id is then read from __ref and not
    // assumed, so the test does not depend on how many ids were given out before.
    std::string reference = m_Bridge.Converter()->ValueToString(
        TypeOf<System::Action<std::optional<std::string>>>(),
        Boxed::Of(System::Action<std::optional<std::string>>([&](std::optional<std::string> s) { heard.push_back(s.value_or("null")); })));
    int64_t callbackRef = nlohmann::json::parse(reference)["__ref"].get<int64_t>();
    // The inner quotes belong to the JSON text; the callback hears the bare word hello.
    EXPECT_EQ(Dispatch(callbackRef, "call", {"\"hello\""}), "(null, null)");
    EXPECT_EQ(heard, std::vector<std::string>{"hello"});
}

TEST_F(LocalDispatchTest, TheFacadeFactoryLinksThePlatformAndPutsThePreset) {
    auto remote = std::make_shared<FakeRemotePlatform>();
    Wendal::Cross::Export::CrossFacadeFactory factory;
    auto facade = factory.Create(remote, {TypeOf<int32_t>(), Boxed::Of<int32_t>(11)});
    ASSERT_NE(remote->Local, nullptr);
    remote->Local->UnRef(12345); // unknown: ignored
    std::vector<Wendal::Cross::Export::ProxyMap> maps = Brenn::Adapter::SDK::AllProxyMaps();
    // The proxy maps go in before the lookups below, which choose a proxy class by interface: the
    // service manager has one, the listener interface does not and throws.
    facade->BaseSettings(maps, Brenn::Adapter::AheadSetting::FromRemote(), Brenn::Adapter::AheadSetting::ToRemote());

    using IManager = Quillon::BrennSDK::Services::PresetObject::IServiceManager;
    auto manager = facade->GetRemotePresetObject<std::shared_ptr<IManager>>();
    ASSERT_NE(manager, nullptr);
    EXPECT_THROW(facade->GetRemotePresetObject<std::shared_ptr<IAccountEventListener>>(), System::InvalidOperationException)
        << "no proxy class for a listener";

    // The registry behind the facade holds the preset at -1.
    auto proxy = std::dynamic_pointer_cast<Wendal::Cross::Impl::BaseNativeProxy>(manager);
    ASSERT_NE(proxy, nullptr);
    // The entry is a pair of type and boxed value. This -1 is in the program's own registry and
    // holds the preset given to Create, the number 11.
    EXPECT_EQ(proxy->CrossContext()->ReferenceManager()->Get(-1).second.As<int32_t>(), 11);
}

TEST_F(LocalDispatchTest, TheReflectionCacheReadsRecordsAndDispatchTables) {
    auto& helper = Wendal::Cross::Impl::TypeMetadataHelper::Instance();
    Type tokenType = TypeOf<std::optional<AccessToken>>();
    AccessToken token;
    token.Uid = "u9";
    // The optional holds a copy of token, so the later set of isTourist changes the boxed value
    // and not the local variable.
    Boxed instance = Boxed::Of<std::optional<AccessToken>>(token);

    Type fieldType = nullptr;
    // The lookup goes by the serialized name "uid", not by the C++ member name Uid, and reports
    // the declared type through fieldType, nullable wrapper included.
    EXPECT_EQ(helper.GetFieldValue(tokenType, instance, "uid", fieldType).As<std::optional<std::string>>(), "u9");
    EXPECT_EQ(fieldType, TypeOf<std::optional<std::string>>());
    // The value comes from a function that is told the field's declared type, so a caller can
    // convert its input to that type before anything is stored.
    helper.SetFieldValue(tokenType, instance, "isTourist", [](Type type) {
        EXPECT_EQ(type, TypeOf<bool>());
        return Boxed::Of<bool>(true);
    });
    EXPECT_TRUE(instance.As<std::optional<AccessToken>>()->IsTourist);

    std::optional<std::pair<Type, Boxed>> tuple;
    EXPECT_FALSE(helper.TryGetFieldValue(tokenType, instance, "password", tuple));
    EXPECT_FALSE(tuple.has_value());
    try {
        helper.GetFieldValue(tokenType, instance, "password", fieldType);
        ADD_FAILURE() << "read an unknown field";
    } catch (const System::MissingFieldException& e) {
        EXPECT_EQ(e.Message(), "type: Quillon.BrennSDK.Services.AccessToken,fieldName: password");
    }
    try {
        helper.SetFieldValue(tokenType, instance, "password", [](Type) { return Boxed(); });
        ADD_FAILURE() << "set an unknown field";
    } catch (const System::MissingFieldException& e) {
        EXPECT_EQ(e.Message(), "type: Quillon.BrennSDK.Services.AccessToken,fieldName: password,objGetter: "
                               "System.Func`2[System.Type,System.Object]");
    }

    const Wendal::Cross::Api::MethodInfo* method = nullptr;
    EXPECT_TRUE(helper.TryGetMethod(TypeOf<std::shared_ptr<IUserStateListener>>(), "onLogout", method));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->Parameters, std::vector<Type>{TypeOf<int32_t>()});
    // method still points at onLogout from the lookup above, so the null check that follows shows
    // that a failed lookup also clears its output.
    EXPECT_FALSE(helper.TryGetMethod(TypeOf<std::shared_ptr<IUserStateListener>>(), "Secret", method));
    EXPECT_EQ(method, nullptr);
}

} // namespace
