// The shell's facade surface served by the real facades.

#include "FacadeTestSupport.h"
#include "FakeServices.h"

#include "sdk/facades/MarloSdkFacades.h"

#include <gtest/gtest.h>

namespace {

using namespace FacadeTests;

// Checks that one MarloSdkFacades object passes calls on to the device, package and protocol
// facades and hands their results back. The test changes what the fixture's manager holds between
// calls, so it also shows that a service added after a failed lookup is found by the next call.
class MarloSdkFacadesTest : public FacadeFixture {
protected:
    Marlo::MarloSdkFacades facades;
};

TEST_F(MarloSdkFacadesTest, DeviceFactsComeFromTheDeviceFacadeAndPlatformCallsThrow) {
    EXPECT_EQ(facades.GetDeviceType(), "unknow");
    EXPECT_TRUE(facades.IsStorageEnough(10));
    EXPECT_THROW(facades.GetMarloDeviceId(), System::NullReferenceException) << "no service: the caller catches";

    auto device = std::make_shared<FakeDeviceService>();
    auto package = std::make_shared<FakePackageService>();
    manager->Add<Services::IDeviceService>(device);
    manager->Add<Services::IPackageService>(package);
    EXPECT_EQ(facades.GetDeviceOS(), "android");
    EXPECT_EQ(facades.GetMarloDeviceId(), "device-1");
    EXPECT_EQ(facades.GetAppKey(), "app-key");
    package->fail = SdkError(905003, 1);
    // The stored failure comes out of GetAppKey to the caller. It is cleared again below, since
    // the start at the end uses the same fake.
    EXPECT_THROW(facades.GetAppKey(), Brenn::Base::NativeEx);
    package->fail = nullptr;

    std::vector<std::tuple<int, int, bool, int>> pages;
    facades.ShowHomePage(Foundation::Seams::ISdkFacades::HomePageCallback(
        [&](int c, int s, bool a, int v) { pages.emplace_back(c, s, a, v); }));
    EXPECT_EQ(pages, (std::vector<std::tuple<int, int, bool, int>>{{0, 0, true, 2}})) << "no protocol service";

    std::vector<std::pair<int, int>> answers;
    // The start waits on the fake's pending initialize, so an answer needs both its completion and
    // a frame.
    facades.InitializeSDK(Foundation::Seams::ISdkFacades::InitCallback([&](int c, int s) { answers.emplace_back(c, s); }));
    package->initialize->Succeed(CrossVoid());
    Frame();
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(facades.Initialized());
}

} // namespace
