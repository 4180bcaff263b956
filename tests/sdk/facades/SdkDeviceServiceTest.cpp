// The device facade: every getter's failure value, the conversions, the
// callback operations and the memory listener.

#include "FacadeTestSupport.h"
#include "FakeServices.h"

#include "sdk/facades/SdkDeviceService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using namespace FacadeTests;
using Marlo::SdkDeviceService;

using Value = std::variant<Text, std::string, float, int64_t, int, bool>;

// One getter with the value it must give on failure. Value is a variant, so equality checks the
// type as well as the content: a null Text differs from Text("") and from a std::string.
struct FailureRow {
    const char* name;
    std::function<Value(SdkDeviceService&)> call;
    Value failure;
};

// Rows shared by the run without a service and the run with a throwing one, so a new getter needs
// one row here to be checked both ways.
std::vector<FailureRow> FailureRows() {
    using D = SdkDeviceService;
    // The failure values are not uniform. IsStorageEnough fails as true while the other bool
    // getters fail as false, IsEmulator and IsAndroidOnPC return -1, and the time zone, IDFA and
    // IDFV are empty text where the other Text getters give null.
    return {
        {"GetDeviceId", [](D& d) { return Value(d.GetDeviceId()); }, Text()},
        {"GetDeviceType", [](D& d) { return Value(d.GetDeviceType()); }, std::string("unknow")},
        {"GetDeviceOS", [](D& d) { return Value(d.GetDeviceOS()); }, Text()},
        {"GetOSVersion", [](D& d) { return Value(d.GetOSVersion()); }, Text()},
        {"GetNetworkType", [](D& d) { return Value(d.GetNetworkType()); }, Text()},
        {"GetNetworkCode", [](D& d) { return Value(d.GetNetworkCode()); }, Text()},
        {"GetDeviceLanguage", [](D& d) { return Value(d.GetDeviceLanguage()); }, Text()},
        {"GetDeviceLanguageCode", [](D& d) { return Value(d.GetDeviceLanguageCode()); }, Text()},
        {"GetDeviceCountryCode", [](D& d) { return Value(d.GetDeviceCountryCode()); }, Text()},
        {"GetIpAddress", [](D& d) { return Value(d.GetIpAddress()); }, Text()},
        {"PasteClipboard", [](D& d) { return Value(d.PasteClipboard()); }, Text()},
        {"GetPackageResourcePath", [](D& d) { return Value(d.GetPackageResourcePath()); }, Text()},
        {"GetVirtualRetailId", [](D& d) { return Value(d.GetVirtualRetailId()); }, Text()},
        {"GetMacAddress", [](D& d) { return Value(d.GetMacAddress()); }, Text()},
        {"GetClientVersionCode", [](D& d) { return Value(d.GetClientVersionCode()); }, Text()},
        {"GetAndroidId", [](D& d) { return Value(d.GetAndroidId()); }, Text()},
        {"GetIMEI", [](D& d) { return Value(d.GetIMEI()); }, Text()},
        {"GetIMSI", [](D& d) { return Value(d.GetIMSI()); }, Text()},
        {"GetTimeZone", [](D& d) { return Value(d.GetTimeZone()); }, Text("")},
        {"GetIDFA", [](D& d) { return Value(d.GetIDFA()); }, Text("")},
        {"GetIDFV", [](D& d) { return Value(d.GetIDFV()); }, Text("")},
        {"GetPower", [](D& d) { return Value(d.GetPower()); }, 0.0f},
        {"GetDeviceVolume", [](D& d) { return Value(d.GetDeviceVolume()); }, -1.0f},
        {"GetTotalMemory", [](D& d) { return Value(d.GetTotalMemory()); }, int64_t(0)},
        {"GetTrackingAuthorizationStatus", [](D& d) { return Value(d.GetTrackingAuthorizationStatus()); }, -1},
        {"IsEmulator", [](D& d) { return Value(d.IsEmulator()); }, -1},
        {"IsAndroidOnPC", [](D& d) { return Value(d.IsAndroidOnPC()); }, -1},
        {"IsStorageEnough", [](D& d) { return Value(d.IsStorageEnough(5)); }, true},
        {"IsPermissionGranted", [](D& d) { return Value(d.IsPermissionGranted(std::vector<std::string>{"p"})); }, false},
        {"IsGDPRPermissionRequired", [](D& d) { return Value(d.IsGDPRPermissionRequired()); }, false},
        {"IsChineseMainland", [](D& d) { return Value(d.IsChineseMainland()); }, false},
        {"IsNotchScreen", [](D& d) { return Value(d.IsNotchScreen()); }, false},
        {"IsPillScreen", [](D& d) { return Value(d.IsPillScreen()); }, false},
        {"IsRoot", [](D& d) { return Value(d.IsRoot()); }, false},
        {"IsSupportGoogleServices", [](D& d) { return Value(d.IsSupportGoogleServices()); }, false},
    };
}

class SdkDeviceServiceTest : public FacadeFixture {
protected:
    std::shared_ptr<FakeDeviceService> device = std::make_shared<FakeDeviceService>();
    SdkDeviceService facade;
};

TEST_F(SdkDeviceServiceTest, EveryGetterGivesItsFailureValueWithoutServiceAndWhenThePlatformThrows) {
    // No service is registered yet, so this pass covers the failed lookup.
    for (const FailureRow& row : FailureRows()) {
        EXPECT_EQ(row.call(facade), row.failure) << row.name << " without a service";
    }
    // The same facade is used after all its failed lookups, so a miss must not be remembered here,
    // unlike in the customer-service facade.
    manager->Add<Services::IDeviceService>(device);
    device->fail = SdkError(903001, 2);
    for (const FailureRow& row : FailureRows()) {
        EXPECT_EQ(row.call(facade), row.failure) << row.name << " when the platform throws";
    }
    // The code 903001 comes from the thrown error, which proves that the second pass reached the
    // platform; the pass without a service cannot add to this count.
    EXPECT_EQ(catchLog->CountContaining("SdkDeviceService.GetIMEI, Code:903001"), 1u);
    EXPECT_TRUE(sdkLog.messages.empty()) << "synchronous failures never reach telemetry";
}

TEST_F(SdkDeviceServiceTest, AnswersAreConvertedWhereTheRowsSay) {
    manager->Add<Services::IDeviceService>(device);
    // Null and empty text both count as no answer and give the same fallback.
    for (const Text& missing : {Text(), Text("")}) {
        device->deviceType = missing;
        EXPECT_EQ(facade.GetDeviceType(), "unknow");
    }
    EXPECT_EQ(facade.GetDeviceOS(), "android");
    // A null answer from a working service is passed on as null, and it also leaves one line in
    // the catch log; the good answer before it left none.
    device->deviceOs = std::nullopt;
    EXPECT_EQ(facade.GetDeviceOS(), std::nullopt);
    EXPECT_EQ(catchLog->CountContaining("SdkDeviceService.GetDeviceOS"), 1u);

    // Starting at 7 shows that the facade writes both outputs even when there is no memory record;
    // untouched variables would still hold 7.
    int unique = 7;
    int total = 7;
    facade.GetCurrentMemory(unique, total);
    EXPECT_EQ(unique, 0);
    EXPECT_EQ(total, 0);
    // The fractions are cut off, not rounded: 1234.9 becomes 1234. The outputs come as unique then
    // total, the reverse of the record's fields.
    device->memory = Services::MarloMemory{.TotalMemory = 3000.5f, .UniqueMemory = 1234.9f};
    facade.GetCurrentMemory(unique, total);
    EXPECT_EQ(unique, 1234);
    EXPECT_EQ(total, 3000);

    // Non-zero starting values again, so the zeros below must come from the facade.
    int bottom = 1, left = 1, right = 1, top = 1;
    facade.GetSafeRectArea(bottom, left, right, top);
    EXPECT_EQ(std::vector<int>({bottom, left, right, top}), std::vector<int>({0, 0, 0, 0}));
    // The line shows zeros and not the ones passed in, so the outputs are reset before the text is
    // built.
    EXPECT_EQ(catchLog->CountContaining("SdkDeviceService.GetSafeRectArea, bottom:0, left:0, right:0, top:0"), 1u);
    // Four different values, so two swapped outputs would show up in the comparison.
    device->safeArea = Services::SafeRectArea{.Bottom = 4, .Left = 1, .Right = 2, .Top = 3};
    facade.GetSafeRectArea(bottom, left, right, top);
    EXPECT_EQ(std::vector<int>({bottom, left, right, top}), std::vector<int>({4, 1, 2, 3}));

    // Calls made by the getters above are dropped, so the list can prove that the two calls below
    // never reach the platform.
    device->calls.clear();
    EXPECT_FALSE(facade.IsPermissionGranted(std::vector<std::string>{}));
    EXPECT_FALSE(facade.IsPermissionGranted(std::nullopt));
    EXPECT_TRUE(device->calls.empty()) << "an empty list is not asked";
}

TEST_F(SdkDeviceServiceTest, ListenerOperationsPostEveryCallAndAnswerAtOnceWhenTheyCannotStart) {
    std::vector<std::vector<int>> idfa;
    // Keeps code, sub-code and status in one row, so the number of rows is also the number of
    // calls.
    auto onIdfa = SdkDeviceService::AuthorizeCallback([&](int c, int s, int st) { idfa.push_back({c, s, st}); });
    facade.ShowAuthorizeIDFAView(onIdfa);
    // Without a service the callback runs inside the call itself, with -1 in all three places, so
    // no Frame() is needed.
    EXPECT_EQ(idfa, (std::vector<std::vector<int>>{{-1, -1, -1}}));

    manager->Add<Services::IDeviceService>(device);
    idfa.clear();
    facade.ShowAuthorizeIDFAView(onIdfa);
    // The listener may fire repeatedly, so both events must arrive, in order; this is not a
    // one-time answer.
    device->idfaListener(3);
    device->idfaListener(2);
    // These calls come from the main thread and are still posted, whereas the memory listener runs
    // at once there.
    EXPECT_TRUE(idfa.empty());
    Frame();
    // A delivered status comes with codes 0,0, so 3 and 2 are read from the third place.
    EXPECT_EQ(idfa, (std::vector<std::vector<int>>{{0, 0, 3}, {0, 0, 2}}));

    std::vector<bool> granted;
    // The service is present, so it is the missing permission list that produces the immediate
    // refusal.
    facade.RequestPermission(std::nullopt, SdkDeviceService::GrantedCallback([&](bool g) { granted.push_back(g); }));
    EXPECT_EQ(granted, std::vector<bool>{false});

    std::vector<std::string> ids;
    // Set this late because it makes every following platform call on the fake fail.
    device->fail = SdkError(1, 1);
    facade.GetOAID(SdkDeviceService::IdCallback([&](std::string id) { ids.push_back(id); }));
    EXPECT_EQ(ids, std::vector<std::string>{""}) << "a caller waiting for the id is answered";
}

TEST_F(SdkDeviceServiceTest, AwaitedAnswersPassOnlyTheFirstOutcome) {
    manager->Add<Services::IDeviceService>(device);
    std::vector<std::tuple<int, int, bool>> answers;
    // Here the codes come before the answer; IsMuted below puts the answer first.
    facade.CheckiOSPermissionGranted("camera", SdkDeviceService::PermissionCallback([&](int c, int s, bool g) {
                                          answers.emplace_back(c, s, g);
                                      }));
    // The platform's 1 becomes true. The 0 and the error that follow belong to the same call, and
    // either one getting through would add a second row.
    device->iosPermission->Succeed(1);
    device->iosPermission->Succeed(0);
    device->iosPermission->Fail(SdkError(9, 9));
    Frame();
    EXPECT_EQ(answers, (std::vector<std::tuple<int, int, bool>>{{0, 0, true}}));

    std::vector<std::tuple<bool, int, int>> muted;
    facade.IsMuted(SdkDeviceService::MutedCallback([&](bool m, int c, int s) { muted.emplace_back(m, c, s); }));
    // A delivered failure gives false together with the error's own codes, not -1.
    device->muted->Fail(SdkError(903004, 8));
    Frame();
    EXPECT_EQ(muted, (std::vector<std::tuple<bool, int, int>>{{false, 903004, 8}}));
    // One message means that this delivered error was reported and that the late failure of the
    // permission call above was not.
    EXPECT_EQ(sdkLog.messages.size(), 1u);
    EXPECT_EQ(sdkLog.messages[0].rfind("SdkDeviceService.IsMuted, Code:903004", 0), 0u);
}

// Adds nothing to the fixture; it gives the tests that start a worker thread their own suite name,
// which a test filter can select.
class SdkDeviceServiceThreaded : public SdkDeviceServiceTest {};

TEST_F(SdkDeviceServiceThreaded, TheMemoryListenerRunsOnTheMainThreadWhereverThePlatformRaisesIt) {
    manager->Add<Services::IDeviceService>(device);
    std::vector<bool> onMain;
    facade.SetMemoryWarningMonitor(
        System::Action<>([&] { onMain.push_back(System::Threading::MainThread::IsMainThread()); }));
    // The monitor must have been handed over before the worker calls it.
    ASSERT_TRUE(device->memoryMonitor);
    // Joining first keeps onMain free of concurrent access and makes the empty check below
    // meaningful.
    std::thread([&] { device->memoryMonitor(); }).join();
    EXPECT_TRUE(onMain.empty()) << "posted, not run on the worker";
    Frame();
    // No Frame() follows this second call, so its entry can be there only if the listener ran
    // directly.
    device->memoryMonitor();
    EXPECT_EQ(onMain, (std::vector<bool>{true, true})) << "on the main thread it runs at once";
}

TEST_F(SdkDeviceServiceThreaded, AnAnswerFromAWorkerReachesTheCallbackOnTheMainThreadInTheNextDrain) {
    manager->Add<Services::IDeviceService>(device);
    std::vector<bool> onMain;
    facade.CheckiOSPermissionGranted("camera", SdkDeviceService::PermissionCallback([&](int, int, bool) {
                                          onMain.push_back(System::Threading::MainThread::IsMainThread());
                                      }));
    // The answer is delivered on the worker, and the thread has ended before the list is read.
    std::thread([&] { device->iosPermission->Succeed(1); }).join();
    EXPECT_TRUE(onMain.empty());
    Frame();
    // A single true shows both that the callback ran once and that it ran on the main thread.
    EXPECT_EQ(onMain, std::vector<bool>{true});
}

} // namespace
