// The converter and the reference registry: values to bridge strings by
// their declared type and back, the ordered tables with their first-match
// and duplicate rules, reference ids, and the proxy made from a native
// reference.

#include "BridgeTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/adapter/ServiceManagerProxy.h"
#include "sdk/bridge/impl/DefaultConverter.h"
#include "sdk/core/records/UserInfo.h"
#include "sdk/core/services/IAccountEventListener.h"
#include "sdk/core/services/IAccountService.h"

#include <clocale>
#include <locale>
#include <algorithm>
#include <thread>

namespace {

using namespace BridgeTests;
using Quillon::BrennSDK::Services::IAccountEventListener;
using Quillon::BrennSDK::Services::IAccountService;
using Quillon::BrennSDK::Services::UserInfo;

// Checks how boxed values become bridge text and how text becomes values again, with the declared
// type choosing the conversion. ToNative and FromNative go through the converter of a FakeBridge,
// whose registry gives ids to whatever travels by reference and whose fake remote records the
// calls and releases that went out. Most tests walk a table of labelled rows, and the number tests
// run under a decimal-comma locale to show that the text does not depend on it. The last test
// stands outside the fixture and shares one registry among several threads.
class ConverterTest : public BridgeTest {
protected:
    std::string ToNative(Type type, const Boxed& value) { return m_Bridge.Converter()->ValueToString(type, value); }
    Boxed FromNative(Type type, std::optional<std::string> text) { return m_Bridge.Converter()->StringToValue(type, text); }

    FakeBridge m_Bridge;
};

// Decimal commas in both the C and the C++ locale while it lives (where the
// machine has such a C locale).
class DecimalCommaLocale {
public:
    // The new locale owns the Comma facet and deletes it, so nothing here has to. Installing it
    // returns the previous global locale, which is kept for the destructor.
    DecimalCommaLocale() : m_Previous(std::locale::global(std::locale(std::locale::classic(), new Comma))) {
        // With a null name setlocale only reports the current setting. The text it points to may
        // be overwritten by the next call, so it is copied before the loop changes anything.
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_PreviousC = current ? current : "C";
        // The first name the machine knows wins. When it knows none, the C locale stays as it was
        // and only the C++ locale has the comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
        }
    }
    ~DecimalCommaLocale() {
        // The C++ locale goes back first, because installing a named one also sets the C locale;
        // done the other way round, it could overwrite the LC_NUMERIC value restored here.
        std::locale::global(m_Previous);
        std::setlocale(LC_NUMERIC, m_PreviousC.c_str());
    }

private:
    // Only the decimal point changes; digit grouping stays as in the classic locale.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale m_Previous;
    std::string m_PreviousC;
};

TEST_F(ConverterTest, ValuesGoToNativeByTheirDeclaredType) {
    UserInfo user;
    user.UID = "u1";
    struct Case {
        const char* Label;
        Type Declared;
        Boxed Value;
        std::string Expected;
    };
    // Integers, booleans and characters go out as plain text, while strings, lists and records go
    // out as JSON. So the string a"bc gains outer quotes and an escaped inner one, and an absent
    // string becomes the bare word null.
    const Case cases[] = {
        {"int", TypeOf<int32_t>(), Boxed::Of<int32_t>(7), "7"},
        {"bool", TypeOf<bool>(), Boxed::Of<bool>(true), "True"},
        {"char as itself", TypeOf<char16_t>(), Boxed::Of<char16_t>(u'A'), "A"},
        {"string as JSON", TypeOf<std::optional<std::string>>(), Boxed::Of<std::optional<std::string>>("a\"bc"), "\"a\\\"bc\""},
        {"null string", TypeOf<std::optional<std::string>>(), Boxed::Of<std::optional<std::string>>(std::nullopt), "null"},
        {"long as JSON", TypeOf<int64_t>(), Boxed::Of<int64_t>(5000000000), "5000000000"},
        {"float, shortest", TypeOf<float>(), Boxed::Of<float>(0.1f), "0.1"},
        {"double", TypeOf<double>(), Boxed::Of<double>(-2.5), "-2.5"},
        {"enumeration as its number", TypeOf<Quillon::BrennSDK::Services::AccountEventType>(),
         Boxed::Of(Quillon::BrennSDK::Services::AccountEventType::USER_RUN_OUT_PLAYTIME), "0"},
        {"list", TypeOf<std::optional<std::vector<std::string>>>(),
         Boxed::Of<std::optional<std::vector<std::string>>>(std::vector<std::string>{"a", "b"}), "[\"a\",\"b\"]"},
        {"record as its JSON object", TypeOf<std::optional<UserInfo>>(), Boxed::Of<std::optional<UserInfo>>(user),
         System::Json::Serialize(user)},
    };
    // Created after the table, so the expected record text was made under the usual locale.
    // Locale-dependent formatting would now turn 0.1 into 0,1 and fail the float row.
    DecimalCommaLocale comma;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(ToNative(c.Declared, c.Value), c.Expected);
    }
}

TEST_F(ConverterTest, NativeTextIsReadByTheDeclaredType) {
    DecimalCommaLocale comma;
    // The two directions differ for characters: A goes out as the letter but must come in as 65,
    // so text written by ToNative cannot simply be read back.
    EXPECT_EQ(FromNative(TypeOf<char16_t>(), "65").As<char16_t>(), u'A') << "a character comes as its code";
    EXPECT_EQ(FromNative(TypeOf<bool>(), "true").As<bool>(), true) << "any letter case";
    EXPECT_EQ(FromNative(TypeOf<bool>(), " FALSE ").As<bool>(), false);
    EXPECT_EQ(FromNative(TypeOf<int32_t>(), " 12 ").As<int32_t>(), 12);
    EXPECT_EQ(FromNative(TypeOf<int32_t>(), "-3").As<int32_t>(), -3);
    EXPECT_EQ(FromNative(TypeOf<float>(), "1.5").As<float>(), 1.5f) << "invariant culture";
    EXPECT_EQ(FromNative(TypeOf<double>(), "2e3").As<double>(), 2000.0);
    EXPECT_EQ(FromNative(TypeOf<std::optional<std::string>>(), "\"abc\"").As<std::optional<std::string>>(), "abc");
    // Here the text is present and says null, which JSON reads as an absent string. The checks
    // further down pass no text at all, which takes another path.
    EXPECT_EQ(FromNative(TypeOf<std::optional<std::string>>(), "null").As<std::optional<std::string>>(), std::nullopt);
    // The value is larger than 32 bits can hold, so a narrowing step on the way would show.
    EXPECT_EQ(FromNative(TypeOf<int64_t>(), "5000000000").As<int64_t>(), 5000000000);

    // Absent (not the text null): the default of a value type, null otherwise.
    EXPECT_EQ(FromNative(TypeOf<int32_t>(), std::nullopt).As<int32_t>(), 0);
    EXPECT_EQ(FromNative(TypeOf<bool>(), std::nullopt).As<bool>(), false);
    EXPECT_TRUE(FromNative(TypeOf<std::optional<std::string>>(), std::nullopt).IsNull());
    EXPECT_EQ(FromNative(TypeOf<std::shared_ptr<IAccountService>>(), std::nullopt).As<std::shared_ptr<IAccountService>>(),
              nullptr);
    // Reading values, an absent interface among them, must not call the native side.
    EXPECT_TRUE(m_Bridge.Remote->Calls().empty());
}

TEST_F(ConverterTest, TextThatDoesNotFitFailsWithoutQuotingIt) {
    struct Case {
        const char* Label;
        Type Declared;
        std::string Text;
        std::string Failure; // part of the failure
        std::string Hidden;  // what the failure must not show
    };
    const Case cases[] = {
        {"letter as a character", TypeOf<char16_t>(), "A", "System.FormatException", ""},
        {"word as an int", TypeOf<int32_t>(), "seven", "System.FormatException", ""},
        {"1 as a bool", TypeOf<bool>(), "1", "System.FormatException", ""},
        {"number as a string", TypeOf<std::optional<std::string>>(), "5", "System.InvalidCastException", ""},
        {"broken JSON", TypeOf<std::optional<UserInfo>>(), "{\"uid\":\"secret-token",
         "Quillon.BrennSDK.Services.UserInfo is not JSON (byte", "secret-token"},
        {"wrong member type", TypeOf<std::optional<UserInfo>>(), "{\"uid\":12345678}", "does not fit at $.uid",
         "12345678"},
        {"null as an interface", TypeOf<std::shared_ptr<IAccountService>>(), "null",
         "[WENDAL.CROSS]proxyInstance == null!(type:Quillon.BrennSDK.Services.IAccountService, retStr:null)", ""},
        {"interface without a proxy class", TypeOf<std::shared_ptr<IAccountEventListener>>(), "{\"__ref\":3}",
         "[WENDAL.CROSS]ProxyTypeStorage.GetType(type) == null!(type:Quillon.BrennSDK.Services.IAccountEventListener, "
         "retStr:{\"__ref\":3})",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // Unboxing is part of the tested call, so a failure counts whether it comes from the
        // conversion or from taking the value out of the box.
        std::string failure = FailureOf([&] { FromNative(c.Declared, c.Text).template As<std::optional<std::string>>(); });
        EXPECT_NE(failure.find(c.Failure), std::string::npos) << failure;
        // Rows with nothing to hide must be skipped: find of an empty string returns 0 and not
        // npos, so the check would fail for them.
        if (!c.Hidden.empty()) {
            EXPECT_EQ(failure.find(c.Hidden), std::string::npos) << failure;
        }
    }
    // A null type is refused even though the text would be a valid number.
    EXPECT_NE(FailureOf([&] { FromNative(nullptr, "1"); }).find("type can not be null!"), std::string::npos);
}

TEST_F(ConverterTest, ANativeReferenceWithoutANumericRefIsRefusedNamingTheType) {
    // The texts cover a missing id, an id given as a string, a fractional id, and an array in
    // place of the object.
    for (const char* text : {"{}", "{\"__ref\":\"7\"}", "{\"__ref\":1.5,\"__type\":\"remotePlatform\"}", "[]"}) {
        SCOPED_TRACE(text);
        std::string failure = FailureOf([&] { FromNative(TypeOf<std::shared_ptr<IAccountService>>(), text); });
        // The failure names the generated proxy class and not the interface that was asked for.
        EXPECT_NE(failure.find("BrennSDK.Runtime.Adapter.Gen.GenClass_IAccountService"), std::string::npos) << failure;
    }
    // One frame passes before the check, so that a release deferred to a frame would be seen as
    // well.
    m_Frames.Step();
    EXPECT_TRUE(m_Bridge.Remote->Released().empty()) << "no proxy of native object 0 was made, so none is released";
}

TEST_F(ConverterTest, ANativeReferenceBecomesAProxyWithTheContextThatReleasesItWhenDropped) {
    Boxed proxy = FromNative(TypeOf<std::shared_ptr<IAccountService>>(), "{\"__ref\":42,\"__type\":\"remotePlatform\"}");
    auto service = proxy.As<std::shared_ptr<IAccountService>>();
    ASSERT_NE(service, nullptr);
    // The same proxy seen through its base class, which exposes the id, the kind and the context
    // read from the reference or set by the converter.
    auto base = proxy.As<std::shared_ptr<Wendal::Cross::Impl::BaseNativeProxy>>();
    EXPECT_EQ(base->Ref, 42);
    EXPECT_EQ(base->Kind, "remotePlatform");
    EXPECT_EQ(base->CrossContext(), m_Bridge.Context);
    // The box, the service pointer and the base pointer share one proxy. All three must go before
    // it is destroyed, and its destruction sends the single release without a frame step.
    base.reset();
    service.reset();
    proxy = {};
    EXPECT_EQ(m_Bridge.Remote->Released(), std::vector<int64_t>{42});
}

TEST_F(ConverterTest, CallablesAndInterfacesGoAsReferencesUnderTheirRegistrationType) {
    using Brenn::Adapter::Preset::EngineAction;
    using Brenn::Adapter::Preset::IEngineAction;
    auto listener = std::make_shared<NullListener>();
    auto registry = m_Bridge.Registry();

    struct Case {
        const char* Label;
        Type Declared;
        Boxed Value;
        Type RegisteredAs;
    };
    // Each row gives the declared type and the type the registry must file the value under. The
    // null awaiter and the null callback are registered like the rest, and the listener passed
    // twice gets two entries, since the registry does not look for an object it already holds.
    const Case cases[] = {
        {"no-argument callback under IEngineAction", TypeOf<System::Action<>>(), Boxed::Of(System::Action<>([] {})),
         TypeOf<std::shared_ptr<IEngineAction<>>>()},
        {"one-argument callback under its closed wrapper class", TypeOf<System::Action<int32_t>>(),
         Boxed::Of(System::Action<int32_t>([](int32_t) {})), TypeOf<std::shared_ptr<EngineAction<int32_t>>>()},
        {"a callable without an entry under the general callable type", TypeOf<System::Func<int32_t>>(),
         Boxed::Of(System::Func<int32_t>([] { return 1; })), TypeOf<Wendal::Cross::Api::GeneralCallable>()},
        {"a generic interface under its closed type", TypeOf<std::shared_ptr<Brenn::Base::Api::IAwaiter<int32_t>>>(),
         Boxed::Of(std::shared_ptr<Brenn::Base::Api::IAwaiter<int32_t>>()),
         TypeOf<std::shared_ptr<Brenn::Base::Api::IAwaiter<int32_t>>>()},
        {"a listener under its interface", TypeOf<std::shared_ptr<IAccountEventListener>>(),
         Boxed::Of<std::shared_ptr<IAccountEventListener>>(listener), TypeOf<std::shared_ptr<IAccountEventListener>>()},
        {"the same listener again, a second id", TypeOf<std::shared_ptr<IAccountEventListener>>(),
         Boxed::Of<std::shared_ptr<IAccountEventListener>>(listener), TypeOf<std::shared_ptr<IAccountEventListener>>()},
        {"a null callback still registered", TypeOf<System::Action<bool>>(), Boxed::Of(System::Action<bool>()),
         TypeOf<std::shared_ptr<EngineAction<bool>>>()},
    };
    // The bridge is new, so ids follow the order of the rows: 0 for the first and 6 for the last.
    // A row that registered nothing, or registered twice, would shift the ones after it.
    int64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(ToNative(c.Declared, c.Value), "{\"__ref\":" + std::to_string(id) + ",\"__type\":\"engine\"}");
        EXPECT_EQ(registry->Get(id).first, c.RegisteredAs) << registry->Get(id).first->FullName();
        ++id;
    }
}

TEST_F(ConverterTest, IdsStartAtZeroAndAreNeverReused) {
    auto registry = m_Bridge.Registry();
    Type type = TypeOf<std::optional<std::string>>();
    EXPECT_EQ(registry->Ref(type, Boxed::Of<std::optional<std::string>>("a")), 0);
    EXPECT_EQ(registry->Ref(type, Boxed::Of<std::optional<std::string>>("b")), 1);
    EXPECT_EQ(registry->Ref(type, Boxed::Of<std::optional<std::string>>("c")), 2);
    // The hole is made in the middle on purpose: the next value must get 3, not the freed 1.
    registry->UnRef(1);
    registry->UnRef(99); // unknown: ignored
    EXPECT_EQ(registry->Ref(type, Boxed::Of<std::optional<std::string>>("d")), 3);
    EXPECT_EQ(registry->Get(3).second.As<std::optional<std::string>>(), "d");
    EXPECT_NE(FailureOf([&] { registry->Get(1); }).find("objRef: 1 not found!"), std::string::npos);
    // The preset object sits at the fixed id -1, outside the counter that starts at 0, so the two
    // cannot collide.
    registry->PutPresetObject({type, Boxed::Of<std::optional<std::string>>("preset")});
    EXPECT_EQ(registry->Get(-1).second.As<std::optional<std::string>>(), "preset");
}

TEST_F(ConverterTest, TablesKeepTheirOrderFirstMatchAndRefuseDuplicates) {
    auto converter = m_Bridge.Converter();
    // A later entry for a type already held fails, and the entries after it are not added.
    Wendal::Cross::Api::ToNativeConvertDic more = {
        {TypeOf<std::optional<std::vector<std::string>>>(), [](Type, const Boxed&) { return std::string("first"); }},
        {TypeOf<int32_t>(), [](Type, const Boxed&) { return std::string("never"); }},
        {TypeOf<std::optional<UserInfo>>(), [](Type, const Boxed&) { return std::string("not added"); }},
    };
    // Entries are added one by one until the duplicate throws. The list entry before it stays, and
    // the record entry after it is never reached, so a failed call leaves the table partly
    // extended.
    std::string failure = FailureOf([&] { converter->SetTypeConvert(std::nullopt, more); });
    EXPECT_NE(failure.find("An item with the same key has already been added. Key: System.Int32"), std::string::npos)
        << failure;
    // The list type was accepted as a new key, and from then on its own entry decides in place of
    // the JSON text used before.
    EXPECT_EQ(ToNative(TypeOf<std::optional<std::vector<std::string>>>(), Boxed::Of<std::optional<std::vector<std::string>>>(
                                                                              std::vector<std::string>{})),
              "first");
    EXPECT_EQ(ToNative(TypeOf<int32_t>(), Boxed::Of<int32_t>(3)), "3") << "the built-in entry comes first";
    // The record still takes its former conversion, which proves that the third entry was not
    // stored.
    EXPECT_NE(ToNative(TypeOf<std::optional<UserInfo>>(), Boxed::Of<std::optional<UserInfo>>(UserInfo{})), "not added");

    // The adapter's settings again: the first callable type is already held.
    failure = FailureOf([&] {
        // FakeBridge already applied these settings in its constructor, so a second call stops at
        // the first callable type. The proxy maps are left empty to keep them out of the result.
        m_Bridge.Context->BaseSettings({}, Brenn::Adapter::AheadSetting::FromRemote(), Brenn::Adapter::AheadSetting::ToRemote());
    });
    EXPECT_NE(failure.find("Key: System.Action"), std::string::npos) << failure;
}

TEST_F(ConverterTest, ThePresetProxyIsTheServiceManagerAndARefusedTypeMakesNoProxy) {
    Boxed preset = m_Bridge.Converter()->GetRemotePresetObject(
        TypeOf<std::shared_ptr<Quillon::BrennSDK::Services::PresetObject::IServiceManager>>());
    // Unboxed as the concrete class, since the id and kind checked below are not part of the
    // service interface.
    auto manager = preset.As<std::shared_ptr<Brenn::Services::PresetObject::ServiceManagerProxy>>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Ref, -1);
    // The kind comes from the "__type" of a reference text, and a preset proxy is made without
    // one.
    EXPECT_FALSE(manager->Kind.has_value());
    EXPECT_EQ(manager->CrossContext(), m_Bridge.Context);

    // The storage maps IAccountService to its proxy; asking for the service
    // manager's preset under a type the class is not fails before any proxy exists.
    m_Bridge.Context->Storage()->Put(TypeOf<std::shared_ptr<IAccountEventListener>>(),
                                     TypeOf<std::shared_ptr<Brenn::Services::PresetObject::ServiceManagerProxy>>(), nullptr);
    // The entry stored above names a proxy class that does not implement the listener interface,
    // so the type check refuses it.
    std::string failure = FailureOf(
        [&] { m_Bridge.Converter()->GetRemotePresetObject(TypeOf<std::shared_ptr<IAccountEventListener>>()); });
    EXPECT_NE(failure.find("System.InvalidCastException"), std::string::npos) << failure;
    // Both preset and manager are still in scope and keep the good proxy alive, so a release seen
    // here could only come from the refused one.
    EXPECT_TRUE(m_Bridge.Remote->Released().empty()) << "unref(-1) would release the native service manager";
}

TEST(ReferenceRegistryThreaded, EightThreadsNeverShareAnId) {
    FakeBridge bridge;
    auto registry = bridge.Registry();
    constexpr int Threads = 8;
    constexpr int PerThread = 500;
    // Sized before the threads start and not resized after, so each worker can append to its own
    // inner vector without a lock.
    std::vector<std::vector<int64_t>> ids(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        // The index is captured by value because the loop goes on changing it while the workers
        // run.
        workers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                ids[t].push_back(registry->Ref(TypeOf<int32_t>(), Boxed::Of<int32_t>(t)));
                // Every third id is released at once, while other threads are registering, so a
                // registry that refilled freed ids would hand some out twice.
                if (i % 3 == 0) registry->UnRef(ids[t].back());
            }
        });
    }
    for (auto& worker : workers) worker.join();
    std::vector<int64_t> all;
    for (const auto& own : ids) all.insert(all.end(), own.begin(), own.end());
    std::sort(all.begin(), all.end());
    // The size is asserted first, so that the loop below compares a complete set.
    ASSERT_EQ(all.size(), static_cast<size_t>(Threads * PerThread));
    // Sorted, the 4000 ids must be exactly 0 to 3999. A shared id would appear as a repeated value
    // and a skipped one as a gap.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int64_t>(i));
}

} // namespace
