/*
 * Checks the platform names and the client-open event built by BigDataEventHelper. The event test
 * first installs preferences, a fake clock, a running platform and a device service in
 * process-wide state, then builds the event twice and compares what should follow those settings
 * with what should change between opens. State set this way has to be reset again, or it would
 * leak into later tests in the same process.
 */
#include "sdk/core/BigDataEventHelper.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Json.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/PlayerPrefs.h"
#include "sdk/core/builtin/DeviceServiceImpl.h"
#include "sdk/core/registry/NativeServiceManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using KilnEngine::RuntimePlatform;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::BigDataEventHelper;

// Editor and player builds of one system share a name, while a value without a name falls back to
// its number: 999 gives "999".
TEST(BigDataEventHelperTest, PlatformNames) {
    struct Case {
        RuntimePlatform platform;
        const char* name;
    };
    const std::vector<Case> cases = {
        {RuntimePlatform::OSXEditor, "OS X"},       {RuntimePlatform::OSXPlayer, "OS X"},
        {RuntimePlatform::WindowsPlayer, "Windows"}, {RuntimePlatform::WindowsEditor, "Windows"},
        {RuntimePlatform::IPhonePlayer, "iOS"},     {RuntimePlatform::Android, "Android"},
        {RuntimePlatform::LinuxPlayer, "Linux"},    {RuntimePlatform::LinuxEditor, "Linux"},
        {RuntimePlatform::WebGLPlayer, "WebGL"},    {RuntimePlatform::XboxOne, "Xbox"},
        {RuntimePlatform::Switch, "Switch"},        {RuntimePlatform::PS5, "PS5"},
        {RuntimePlatform::GameCoreXboxSeries, "GameCoreXboxSeries"},
        {RuntimePlatform::tvOS, "tvOS"},            {static_cast<RuntimePlatform>(999), "999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BigDataEventHelper::GetPlatform(c.platform), c.name);
    }
}

TEST(BigDataEventHelperTest, RunningPlatformComesFromTheApplication) {
    KilnEngine::Application::SetPlatform(RuntimePlatform::WebGLPlayer);
    EXPECT_EQ(BigDataEventHelper::GetPlatform(), "WebGL");
    KilnEngine::Application::ResetForTests();
}

TEST(BigDataEventHelperTest, ClientOpenCountsOpensAndCarriesTheRouterAddress) {
    using Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager;
    namespace Types = Quillon::BrennSDK::Services::Types;
    // The stored open count must start from nothing, because the first event expects open_times 1
    // and install_type true.
    KilnEngine::PlayerPrefs::ResetForTests();
    // The offset is 8 * 3600 = 28800 seconds, which the event reports as GMT08:00; the time value
    // comes back unchanged in client_time.
    System::Clock::Set(std::make_shared<System::FakeClock>(1767225600123, 8 * 3600));
    KilnEngine::Application::SetPlatform(RuntimePlatform::WebGLPlayer);
    auto device = std::make_shared<Quillon::BrennSDK::Native::Server::Svimpl::Core::DeviceServiceImpl>();
    NativeServiceManager::RegisterService(Types::ServiceType::DeviceService, Types::ImplType::Default, device);

    auto first = BigDataEventHelper::GetClientOpen();
    EXPECT_EQ(first["install_type"], true);
    // This member is JSON text, so the comparison also fixes the order of its keys and its
    // spacing.
    EXPECT_EQ(first["reserve"], R"({"platform":"WebGL","open_times":1})");
    EXPECT_EQ(first["ip"], "");
    EXPECT_EQ(first["tz"], "GMT08:00");
    EXPECT_EQ(first["client_time"], 1767225600123);
    EXPECT_EQ(first["device_id"], device->GetMarloDeviceId().value());
    EXPECT_EQ(first["device_os"], "WebGL");
    EXPECT_EQ(first["device_id_type"], "uuid");
    EXPECT_EQ(first["engine_type"], "Kiln");
    EXPECT_EQ(first["engine_version"], KilnEngine::Application::engineVersion());
    // No package service: its members stay null.
    EXPECT_TRUE(first["app_key"].is_null());
    EXPECT_EQ(first.size(), 15u);

    BigDataEventHelper::SetClientAddressSource([] { return std::string("203.0.113.9"); });
    // Building an event is what advances the stored count, here from 1 to 2, so calling it just to
    // look at the data would change the next event.
    auto second = BigDataEventHelper::GetClientOpen();
    EXPECT_EQ(second["install_type"], false);
    EXPECT_EQ(second["reserve"], R"({"platform":"WebGL","open_times":2})");
    EXPECT_EQ(second["ip"], "203.0.113.9");
    EXPECT_EQ(KilnEngine::PlayerPrefs::GetInt(BigDataEventHelper::KeyOpenTimes), 2);

    // The checks above use EXPECT, not ASSERT, so a failed one still reaches these resets.
    BigDataEventHelper::ResetForTests();
    NativeServiceManager::ResetForTests();
    KilnEngine::Application::ResetForTests();
    KilnEngine::PlayerPrefs::ResetForTests();
    System::Clock::Reset();
}

} // namespace
