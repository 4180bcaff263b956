/*
 * Checks how the service locator CSdk turns a name or a type, a platform and a provider into one
 * service object, and how it passes engine notices on to the objects it made. The first group of
 * tests runs against the built-in class table. The second installs a small table of recording
 * services, which write each hook call to one shared list, so that order and failures can be
 * compared. The locator sits on the manager object and remembers its choices, so tests that need a
 * fresh one destroy that object and ask for the instance again.
 */
#include "SdkTestSupport.h"

#include "client/httpdns/DefaultHttpDnsService.h"
#include "client/httpdns/HttpDnsServiceBase.h"
#include "client/httpdns/android/AndroidHttpDnsService.h"
#include "client/sdk/AndroidNativeService.h"
#include "client/sdk/DefaultNativeService.h"
#include "client/sdk/GmeVoiceService.h"
#include "client/sdk/INativeService.h"
#include "client/sdk/IVoiceService.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/RuntimePlatform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

using namespace CustomSdk;
using KilnEngine::Application;
using KilnEngine::RuntimePlatform;

namespace {

// The class name of a service as the table names it; "null" for none.
std::string NameOf(ISdkService* service) {
    // A null service and a service missing from the table give different words, so a failed
    // comparison tells the two apart.
    if (!service) return "null";
    // typeid of the dereferenced pointer gives the class of the object itself, not ISdkService,
    // because the interface is polymorphic.
    for (const SdkServiceClass& entry : *SdkServiceRegistry::Builtin())
        if (entry.type == std::type_index(typeid(*service))) return entry.fullName;
    return "unlisted";
}

class CSdkTest : public ClientSdkTests::SdkTest {
protected:
    // Asks for the instance on each call instead of keeping it, so that a test can destroy the
    // manager object and go on with the new locator.
    CSdk& Sdk() { return *CSdk::Instance(); }
};

// Each row is one lookup on a fresh locator. An interface name needs a class that fits both
// platform and provider: IVoiceService with "GME" finds GmeVoiceService even on Linux, but gives
// null with an empty provider or with "gme", as case counts. A class name skips that choice.
TEST_F(CSdkTest, LookupByNameFollowsPlatformTagsAndProviders) {
    struct Row {
        RuntimePlatform platform;
        const char* name;
        // Null and the empty string both stand for no provider, as the first two rows show; the
        // second also uses the full interface name.
        const char* provider;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {RuntimePlatform::Android, "INativeService", "", "CustomSdk.AndroidNativeService"},
        {RuntimePlatform::Android, "CustomSdk.INativeService", nullptr, "CustomSdk.AndroidNativeService"},
        {RuntimePlatform::IPhonePlayer, "INativeService", "", "CustomSdk.iOSNativeService"},
        {RuntimePlatform::WindowsPlayer, "INativeService", "", "CustomSdk.DefaultNativeService"},
        {RuntimePlatform::OSXEditor, "INativeService", "", "CustomSdk.DefaultNativeService"},
        {RuntimePlatform::WebGLPlayer, "INativeService", "", "CustomSdk.DefaultNativeService"},
        {RuntimePlatform::LinuxPlayer, "INativeService", "", "null"},
        {RuntimePlatform::Android, "IVoiceService", "", "null"},
        {RuntimePlatform::Android, "IVoiceService", "GME", "CustomSdk.GmeVoiceService"},
        {RuntimePlatform::LinuxPlayer, "IVoiceService", "GME", "CustomSdk.GmeVoiceService"},
        {RuntimePlatform::Android, "IVoiceService", "gme", "null"},
        // A provider names no native service, and the platform's class is not the provider's.
        {RuntimePlatform::Android, "INativeService", "GME", "null"},
        {RuntimePlatform::LinuxPlayer, "ISdkService", "GME", "CustomSdk.GmeVoiceService"},
        {RuntimePlatform::Android, "ISdkService", "", "CustomSdk.AndroidHttpDnsService"},
        {RuntimePlatform::Android, "ISdkService", "GME", "null"},
        // The first Android class of the interface, not the older variant after it.
        {RuntimePlatform::Android, "IHttpDnsService", "", "CustomSdk.AndroidHttpDnsService"},
        {RuntimePlatform::IPhonePlayer, "IHttpDnsService", "", "CustomSdk.iOSHttpDnsService"},
        {RuntimePlatform::WindowsEditor, "IHttpDnsService", "", "CustomSdk.DefaultHttpDnsService"},
        {RuntimePlatform::OSXPlayer, "CustomSdk.IHttpDnsService", "", "CustomSdk.DefaultHttpDnsService"},
        {RuntimePlatform::WebGLPlayer, "IHttpDnsService", "", "null"},
        {RuntimePlatform::LinuxEditor, "IHttpDnsService", "", "null"},
        {RuntimePlatform::Android, "AndroidHttpDnsService_bak", "", "CustomSdk.AndroidHttpDnsService_bak"},
        {RuntimePlatform::Android, "DefaultHttpDnsService", "", "CustomSdk.DefaultHttpDnsService"},
        // Abstract: never made, so null by name.
        {RuntimePlatform::Android, "HttpDnsServiceBase", "", "null"},
        // A class is itself the choice, on any platform and with any provider.
        {RuntimePlatform::Android, "iOSNativeService", "", "CustomSdk.iOSNativeService"},
        {RuntimePlatform::LinuxPlayer, "CustomSdk.DefaultNativeService", "GME", "CustomSdk.DefaultNativeService"},
        {RuntimePlatform::Android, "GmeVoiceService", "", "CustomSdk.GmeVoiceService"},
        // Names that match no service class or interface.
        {RuntimePlatform::Android, "NoSuchService", "", "null"},
        {RuntimePlatform::Android, "", "", "null"},
        {RuntimePlatform::Android, "CustomSdkINativeService", "", "null"},
        {RuntimePlatform::Android, "CustomSdk.CSdk", "", "null"},
        {RuntimePlatform::Android, "HttpDnsResult", "", "null"},
        {RuntimePlatform::Android, "System.IO.File", "", "null"},
        {RuntimePlatform::Android, nullptr, "", "null"},
    };
    for (const Row& row : rows) {
        // Null names and providers are replaced for the trace, since building a std::string from a
        // null pointer is undefined.
        SCOPED_TRACE(std::string(RuntimePlatformName(row.platform)) + " " + (row.name ? row.name : "<null>") + " / " +
                     (row.provider ? row.provider : "<null>"));
        // A fresh locator per row: choices are remembered per locator.
        KilnEngine::Object::DestroyImmediate(ManagerBuilder::ManagerGo());
        // Set before Sdk() makes the new locator, so that both its creation and the lookup run
        // under the row's platform.
        Application::SetPlatform(row.platform);
        EXPECT_EQ(NameOf(Sdk().GetService(row.name, row.provider)), row.expected);
    }
}

// Short name, full name, std::string, class type and interface type all lead to one object. The
// provider "GME" does not disturb the request by class, although the same provider with the
// interface name finds nothing on a fresh locator.
TEST_F(CSdkTest, EveryRequestForOneClassGetsTheSameObject) {
    ISdkService* byName = Sdk().GetService("INativeService", "");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(Sdk().GetService("CustomSdk.INativeService", nullptr), byName);
    EXPECT_EQ(Sdk().GetService(std::string("INativeService"), std::string()), byName);
    EXPECT_EQ(Sdk().GetService(typeid(AndroidNativeService), "GME"), byName);
    INativeService* typed = Sdk().GetService<INativeService>();
    // The two interface pointers may differ in address, so the typed one is cast back to
    // ISdkService before the comparison.
    EXPECT_EQ(dynamic_cast<ISdkService*>(typed), byName);
    EXPECT_EQ(Sdk().GetSharedService<AndroidNativeService>().get(), dynamic_cast<AndroidNativeService*>(byName));
    // One entry after all these requests shows that no second object was made and dropped on the
    // way.
    EXPECT_EQ(Sdk().Services().size(), 1u);
}

TEST_F(CSdkTest, AnInterfaceKeepsTheClassItWasFirstBoundTo) {
    EXPECT_EQ(Sdk().GetService("IVoiceService", ""), nullptr) << "nothing chosen is not remembered";
    ISdkService* voice = Sdk().GetService("IVoiceService", "GME");
    ASSERT_NE(voice, nullptr);
    // The same arguments gave null three lines earlier. The request with "GME" has bound the
    // interface in the meantime, and the binding answers before provider and platform are looked
    // at.
    EXPECT_EQ(Sdk().GetService("IVoiceService", ""), voice);

    ISdkService* native = Sdk().GetService("INativeService", "");
    Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(Sdk().GetService("INativeService", "GME"), native) << "a later platform or provider changes nothing";
    EXPECT_EQ(NameOf(Sdk().GetService("INativeService", "")), "CustomSdk.AndroidNativeService");
}

// Pins the index as text, one line per interface. The interfaces come in the order in which a walk
// over the classes first meets them: AndroidHttpDnsService brings IHttpDnsService and ISdkService,
// AndroidNativeService adds INativeService, and GmeVoiceService adds IVoiceService. Adding or
// moving a class in the table changes these lines.
TEST_F(CSdkTest, TheRegistryIndexListsEveryInterfaceInRegistryOrder) {
    std::vector<std::string> layout;
    for (const CSdk::InterfaceClasses& item : Sdk().InterfaceToDerivedClasses()) {
        std::string line = item.interfaceInfo.fullName + ":";
        for (const SdkServiceClass* cls : item.classes) line += " " + cls->fullName;
        layout.push_back(line);
    }
    // The abstract HttpDnsServiceBase is listed too: the index describes the table, not what can
    // be made.
    const std::string dns = "CustomSdk.AndroidHttpDnsService CustomSdk.AndroidHttpDnsService_bak "
                            "CustomSdk.DefaultHttpDnsService CustomSdk.HttpDnsServiceBase CustomSdk.iOSHttpDnsService";
    EXPECT_EQ(layout, (std::vector<std::string>{
                          "CustomSdk.IHttpDnsService: " + dns,
                          "CustomSdk.ISdkService: CustomSdk.AndroidHttpDnsService CustomSdk.AndroidHttpDnsService_bak "
                          "CustomSdk.AndroidNativeService CustomSdk.DefaultHttpDnsService "
                          "CustomSdk.DefaultNativeService CustomSdk.GmeVoiceService CustomSdk.HttpDnsServiceBase "
                          "CustomSdk.iOSHttpDnsService CustomSdk.iOSNativeService",
                          "CustomSdk.INativeService: CustomSdk.AndroidNativeService CustomSdk.DefaultNativeService "
                          "CustomSdk.iOSNativeService",
                          "CustomSdk.IVoiceService: CustomSdk.GmeVoiceService",
                      }));
}

// A request by type for a class that cannot be made is an error, while the same request by name
// gives null. Neither leaves an entry among the services.
TEST_F(CSdkTest, TheAbstractServiceBaseFailsByTypeAndIsNullByName) {
    EXPECT_THROW(Sdk().GetService(typeid(HttpDnsServiceBase), ""), System::InvalidOperationException);
    EXPECT_THROW(Sdk().GetService<HttpDnsServiceBase>(), System::InvalidOperationException);
    EXPECT_EQ(Sdk().GetService("HttpDnsServiceBase", ""), nullptr);
    EXPECT_EQ(Sdk().GetService("CustomSdk.HttpDnsServiceBase", "GME"), nullptr);
    EXPECT_TRUE(Sdk().Services().empty());
}

TEST_F(CSdkTest, TheSystemResolverServiceIsOneObjectForEveryCaller) {
    // On Android the facade asks for the class by type and the Android
    // service asks for its fallback: both get the same object.
    auto android = Sdk().GetSharedService<AndroidHttpDnsService>();
    // The lines below dereference this pointer, so the test has to end here when it is empty.
    ASSERT_TRUE(android);
    EXPECT_EQ(Sdk().GetService<IHttpDnsService>(), android.get());
    // Argument evaluation order is unspecified, so either side may be the one that makes the
    // object; the comparison holds both ways.
    EXPECT_EQ(android->DefaultHttpDnsService().get(), Sdk().GetService<DefaultHttpDnsService>());
    EXPECT_EQ(Sdk().GetService("DefaultHttpDnsService", ""), Sdk().GetService<DefaultHttpDnsService>());
}

// ---- a table of test services ----

std::vector<std::string>& Events() {
    // One list for all three service types, since the tests compare the order between them. It
    // lives as long as the program, so the fixture clears it before each test.
    static std::vector<std::string> s_Events;
    return s_Events;
}

// The number makes three distinct classes from one body. That matters because the locator keeps
// one object per class, and each class gets its own s_FailOn.
template <int N>
class RecordingService : public ISdkService {
public:
    // Numbers other than 1 and 2 are all named "Third".
    static constexpr const char* Name = N == 1 ? "First" : N == 2 ? "Second" : "Third";
    static inline std::optional<std::string> s_FailOn;

    void OnDestroy() override { Note("OnDestroy"); }
    void OnFrame() override { Note("OnFrame"); }
    void OnPause() override { Note("OnPause"); }
    void OnResume() override { Note("OnResume"); }

private:
    // The event is written before the throw, so a failing hook still shows up in the list. An
    // empty s_FailOn equals no hook name.
    void Note(const std::string& hook) {
        Events().push_back(std::string(Name) + "." + hook);
        if (s_FailOn == hook) throw System::InvalidOperationException(std::string(Name) + " failed in " + hook);
    }
};

// The pure virtual method keeps this class from being made, yet it can still be described in the
// table.
class AbstractService : public ISdkService {
public:
    virtual void Extra() = 0;
};

class TestTableTest : public CSdkTest {
protected:
    TestTableTest() {
        Events().clear();
        RecordingService<2>::s_FailOn.reset();
        const SdkInterfaceInfo sdk = SdkInterfaces::SdkService();
        auto table = std::make_shared<SdkServiceTable>();
        // The three recording services carry no tags, so they can be had by name or class but are
        // not the platform's choice for ISdkService.
        table->push_back(DescribeService<RecordingService<1>>("CustomSdk.First", {sdk}, {}));
        table->push_back(DescribeService<RecordingService<2>>("CustomSdk.Second", {sdk}, {}));
        table->push_back(DescribeService<RecordingService<3>>("CustomSdk.Third", {sdk}, {}));
        // The Android tag makes the abstract class the one chosen for ISdkService on that
        // platform, which lets a test reach the failure through the interface as well.
        table->push_back(DescribeService<AbstractService>("CustomSdk.AbstractService", {sdk},
                                                          {PlatformTag(RuntimePlatform::Android)}));
        // Installed before the test body asks for the locator, so its lookups see this table and
        // not the built-in one.
        SdkServiceRegistry::SetForTests(table);
    }
    ~TestTableTest() override { RecordingService<2>::s_FailOn.reset(); }

    // Services made in the order Third, First, Second.
    void MakeAll() {
        // The order differs from the table's First, Second, Third, so a pass that followed the
        // table would fail the order checks. A failed assertion here leaves this helper only, not
        // the calling test.
        ASSERT_NE(Sdk().GetService("Third", ""), nullptr);
        ASSERT_NE(Sdk().GetService("First", ""), nullptr);
        ASSERT_NE(Sdk().GetService("Second", ""), nullptr);
    }
};

TEST_F(TestTableTest, AnAbstractClassFailsByTypeAndIsNullByName) {
    EXPECT_THROW(Sdk().GetService(typeid(AbstractService), ""), System::InvalidOperationException);
    EXPECT_EQ(Sdk().GetService("AbstractService", ""), nullptr);
    // Chosen for the interface on Android, it fails there too.
    EXPECT_THROW(Sdk().GetService(typeid(ISdkService), ""), System::InvalidOperationException);
    // By name the interface gives null although the choice itself succeeded: it is the making of
    // the chosen class that fails.
    EXPECT_EQ(Sdk().GetService("ISdkService", ""), nullptr);
    EXPECT_TRUE(Sdk().Services().empty());
}

TEST_F(TestTableTest, NoticesReachTheServicesInTheOrderTheyWereMade) {
    MakeAll();
    frames.Step();
    // True reaches the services as OnPause, false as OnResume.
    Application::RaisePause(true);
    Application::RaisePause(false);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Third.OnFrame", "First.OnFrame", "Second.OnFrame", "Third.OnPause",
                                                  "First.OnPause", "Second.OnPause", "Third.OnResume",
                                                  "First.OnResume", "Second.OnResume"}));
    Events().clear();
    KilnEngine::Object::DestroyImmediate(ManagerBuilder::ManagerGo());
    // Destruction follows the order of making too, not its reverse.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Third.OnDestroy", "First.OnDestroy", "Second.OnDestroy"}));
}

TEST_F(TestTableTest, AFailingServiceEndsThePassWithAnErrorLog) {
    MakeAll();
    Events().clear();
    // First is the middle one of the order made, so the list shows both halves: Third was reached
    // before the failure and Second was not reached after it.
    RecordingService<1>::s_FailOn = "OnFrame";
    frames.Step();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Third.OnFrame", "First.OnFrame"}));
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Exception, "First failed in OnFrame"), 1u);
    RecordingService<1>::s_FailOn.reset();

    Events().clear();
    frames.Step();
    EXPECT_EQ(Events().size(), 3u) << "the next pass visits everybody again";

    // The destroy pass also ends at the failure, so Second gets no OnDestroy, but the locator
    // itself is still gone afterwards.
    RecordingService<1>::s_FailOn = "OnDestroy";
    Events().clear();
    // By instance id: a new locator may well take the freed one's address.
    const int64_t destroyed = CSdk::Instance()->GetInstanceID();
    KilnEngine::Object::DestroyImmediate(ManagerBuilder::ManagerGo());
    // Taken back before the expectations, so the failure does not carry over into later destroys.
    RecordingService<1>::s_FailOn.reset();
    EXPECT_EQ(Events(), (std::vector<std::string>{"Third.OnDestroy", "First.OnDestroy"}));
    EXPECT_NE(CSdk::Instance()->GetInstanceID(), destroyed) << "a new locator after the failed destroy";
}

TEST_F(TestTableTest, TheInstanceLivesOnTheManagerObjectUntilItIsDestroyed) {
    KilnEngine::Ref<CSdk> first = CSdk::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject(), ManagerBuilder::ManagerGo());
    EXPECT_EQ(CSdk::Instance(), first);
    MakeAll();
    // Holding this pointer keeps the old service alive after its locator has gone. The new service
    // therefore cannot reuse its address, which makes the final comparison meaningful.
    std::shared_ptr<ISdkService> kept = first->GetSharedService(typeid(RecordingService<1>), "");
    ManagerBuilder::Destroy<CSdk>();
    // The reference is checked after a frame, by which time the destroy has taken effect.
    frames.Step();
    EXPECT_FALSE(first);
    KilnEngine::Ref<CSdk> second = CSdk::Instance();
    ASSERT_TRUE(second);
    EXPECT_NE(second->GetSharedService(typeid(RecordingService<1>), ""), kept) << "services go with their locator";
}

} // namespace
