#pragma once
// Fixture of the facade tests over the native bridge, the road the client
// takes: the process's manager source is the bridge's manager, whose
// services live on a fresh simulated native side; the "sdklog" texts are
// kept. Everything the bridge holds is reset before and after.

#include "BindingTestSupport.h"

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkHelper.h"

#include "platform/android/AndroidJNI.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "sdk/bridge/adapter/SDK.h"
#include "sdk/bridge/platform/RunOnMainThread.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/ServiceManagerSource.h"

#include "kiln/base/MainThread.h"

#include <memory>
#include <string>
#include <vector>

namespace BindingTests {

class BridgeFacadeTest : public BindingTest {
protected:
    using SimulatedNativeSdk = Wendal::Platform::Simulated::SimulatedNativeSdk;

    BridgeFacadeTest() {
        ResetBridge();
        System::Threading::MainThread::SetCurrentAsMain();
        native = SimulatedNativeSdk::Install();
        using Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource;
        ServiceManagerSource::Set(ServiceManagerSource::Provider([] { return Brenn::Adapter::SDK::GetServiceManager(); }));
        Marlo::SdkHelper::SetSdkLogSink([this](const std::string& message) { sdkLog.push_back(message); });
    }
    ~BridgeFacadeTest() override {
        Marlo::MarloSdk::ResetForTests();
        Marlo::SdkHelper::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        ResetBridge();
        System::Threading::MainThread::ResetForTests();
    }

    static void ResetBridge() {
        Brenn::Adapter::SDK::ResetForTests();
        Wendal::Platform::RunOnMainThread::ResetForTests();
        SimulatedNativeSdk::ResetForTests();
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        KilnEngine::AndroidJNI::ResetForTests();
        Wendal::Cross::Impl::BrennLogger::ResetForTests();
    }

    std::shared_ptr<SimulatedNativeSdk> native;
    std::vector<std::string> sdkLog;
};

} // namespace BindingTests
