// The device and package facades over the in-process registry's built-in
// services, reached through the process-wide manager source.

#include "sdk/core/registry/RegistryTestSupport.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkDeviceService.h"
#include "sdk/facades/SdkPackageService.h"

#include "foundation/config/AppConst.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "sdk/core/ServiceManagerSource.h"
#include "sdk/core/services/IPackageInnerService.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace RegistryTestSupport;
using Quillon::BrennSDK::Services::PresetObject::ServiceManager;
using Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource;

// Runs the facades against a real ServiceManager rather than fakes. The test writes a config that
// names the built-in services, publishes a new manager through ServiceManagerSource, then reads
// values and starts the SDK through the MarloSdk singleton. The start's answer arrives during a
// frame, so the fixture owns a FrameDriver and declares the test thread as the main one. The
// singletons it touches live as long as the process, so they are reset around the test.
class InProcessPathTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        System::Threading::MainThread::SetCurrentAsMain();
    }
    void TearDown() override {
        DelegateManager::ResetForTests();
        Marlo::MarloSdk::ResetForTests();
        ServiceManagerSource::Reset();
        ManagerBuilder::ResetForTests();
        System::Threading::MainThread::ResetForTests();
        RegistryFixture::TearDown();
    }
    KilnEngine::FrameDriver frames;
};

TEST_F(InProcessPathTest, TheFacadesReadTheBuiltinServicesAndStartTheSdk) {
    // The config is written before the manager is made, so both values are there whenever it reads
    // them.
    WriteConfig({{"builtin", {{"app_key", "app-key-1"}, {"@game_id", "game-9"}}, {"IDeviceService", "IPackageService"}}});
    ServiceManagerSource::Set(std::make_shared<ServiceManager>());

    auto package = Marlo::MarloSdk::Instance()->GetSdkService<Marlo::SdkPackageService>();
    auto device = Marlo::MarloSdk::Instance()->GetSdkService<Marlo::SdkDeviceService>();
    EXPECT_EQ(package->GetAppKey(), "app-key-1");
    EXPECT_EQ(package->GetGameId(), "game-9");
    const auto id = device->GetDeviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_GT(id->size(), 4u);

    std::vector<std::pair<int, int>> answers;
    Marlo::MarloSdk::Instance()->InitializeSDK(
        System::Action<int, int>([&](int code, int subCode) { answers.emplace_back(code, subCode); }));
    // Stops at the first answer. The bound of three frames turns a start that stays silent into a
    // failed comparison below instead of a hang.
    for (int i = 0; i < 3 && answers.empty(); ++i) frames.Step();
    EXPECT_EQ(answers, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(Marlo::MarloSdk::Instance()->Initialized());

    auto inner = ServiceManagerSource::Get()->GetService<Services::IPackageService>();
    auto innerFace = std::dynamic_pointer_cast<Svinner::IPackageInnerService>(inner);
    // GetLogEnv is reached through the inner interface, so the cast has to succeed before the last
    // check dereferences it.
    ASSERT_NE(innerFace, nullptr);
    EXPECT_EQ(innerFace->GetLogEnv(), AppConst::IsReleaseBuild ? "PRO" : "DEV");
}

} // namespace
