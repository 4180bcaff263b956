#pragma once
// Fixture of the facade tests over the in-process registry, against the fake
// gateway of kiln-devserver: StartFacades builds the registry (with extra
// modules), starts its gateway and installs it as the process's manager
// source, the way the mini-game targets do. Catch-log and "sdklog" texts are
// kept.

#include "sdk/inprocess/login/LoginFixture.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkHelper.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "sdk/core/ServiceManagerSource.h"

#include "support/CatchLogRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace BindingTests {

class InProcessFacadeFixture : public LoginTestSupport::LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
        (void)ManagerBuilder::Get<DelegateManager>();
        catchLog = std::make_shared<KilnTests::CatchLogRecorder>();
        Foundation::Seams::CatchLog::Set(catchLog);
        Marlo::SdkHelper::SetSdkLogSink([this](const std::string& message) { sdkLog.push_back(message); });
    }
    void TearDown() override {
        DelegateManager::ResetForTests();
        Marlo::MarloSdk::ResetForTests();
        Marlo::SdkHelper::ResetForTests();
        Foundation::Seams::CatchLog::Reset();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        ManagerBuilder::ResetForTests();
        LoginFixture::TearDown();
    }

    void StartFacades(const std::vector<RegistryTestSupport::Module>& extra = {}) {
        StartRun(false, {{"app_id", "qq-app"}, {"redirect_url", LoginTestSupport::kRedirect}}, extra);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(Await(gateway->Initialize()).error) << LogText();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Set(
            std::shared_ptr<Quillon::BrennSDK::Services::PresetObject::IServiceManager>(std::move(manager)));
    }

    std::shared_ptr<KilnTests::CatchLogRecorder> catchLog;
    std::vector<std::string> sdkLog;
};

} // namespace BindingTests
