#include "sdk/core/BigDataEventHelper.h"

#include "kiln/engine/Application.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using KilnEngine::RuntimePlatform;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::BigDataEventHelper;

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

} // namespace
