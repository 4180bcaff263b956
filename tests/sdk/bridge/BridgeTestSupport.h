#pragma once
// Fixtures of the bridge tests: a remote platform that records what the
// program sends and answers as a test scripts it, a bridge context over it
// with the SDK adapter's settings, and the engine, interop and pump reset
// around each test.

#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "sdk/bridge/adapter/AheadSetting.h"
#include "sdk/bridge/adapter/SDK.h"
#include "sdk/bridge/api/IRemotePlatform.h"
#include "sdk/bridge/export/CrossFacadeFactory.h"
#include "sdk/bridge/impl/CrossContext.h"
#include "sdk/bridge/impl/DefaultReferenceManager.h"
#include "sdk/bridge/platform/RunOnMainThread.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"
#include "sdk/bridge/types/BridgeTypes.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/services/IAccountEventListener.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BridgeTests {

using Wendal::Cross::Api::ArgStrings;
using Wendal::Cross::Api::Boxed;
using Wendal::Cross::Api::InvokeResult;
using Wendal::Cross::Api::Type;
using Wendal::Cross::Api::TypeOf;

struct SentCall {
    int64_t Ref = 0;
    std::string Name;
    ArgStrings Args;
};

// The native side as a script: every "invoke" is recorded and answered by Reply.
class FakeRemotePlatform : public Wendal::Cross::Api::IRemotePlatform {
public:
    std::function<InvokeResult(const SentCall&)> Reply = [](const SentCall&) {
        return InvokeResult{std::nullopt, std::nullopt};
    };

    InvokeResult Invoke(int64_t objRef, const std::string& funcName, const ArgStrings& argStrings) override {
        SentCall call{objRef, funcName, argStrings};
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Calls.push_back(call);
        }
        return Reply(call);
    }
    void UnRef(int64_t objRef) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Released.push_back(objRef);
    }
    void SetLocalPlatform(std::shared_ptr<Wendal::Cross::Api::ILocalPlatform> localPlatform) override {
        Local = std::move(localPlatform);
    }

    std::vector<SentCall> Calls() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Calls;
    }
    std::vector<int64_t> Released() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Released;
    }

    std::shared_ptr<Wendal::Cross::Api::ILocalPlatform> Local;

private:
    mutable std::mutex m_Lock;
    std::vector<SentCall> m_Calls;
    std::vector<int64_t> m_Released;
};

// "Type: message" of a failure, with the failure nested in it when there is one.
inline std::string Describe(const std::exception_ptr& error) {
    std::string text = System::DescribeException(error);
    try {
        std::rethrow_exception(error);
    } catch (const std::nested_exception& nested) {
        text += " <- " + System::DescribeException(nested.nested_ptr());
    } catch (...) {
    }
    return text;
}

// The failure of `f`, described; "no failure" when it returns.
template <class F>
std::string FailureOf(F&& f) {
    try {
        f();
    } catch (...) {
        return Describe(std::current_exception());
    }
    return "no failure";
}

// An account listener that does nothing (a registration to count).
class NullListener : public Quillon::BrennSDK::Services::IAccountEventListener {
public:
    void OnAccountEvent(Quillon::BrennSDK::Services::AccountEventType, const nlohmann::ordered_json&) override {}
};

// A context over a fake native side with the adapter's proxy maps and converters.
struct FakeBridge {
    FakeBridge() : Remote(std::make_shared<FakeRemotePlatform>()) {
        Context = Wendal::Cross::Impl::CrossContext::Create(Remote);
        Remote->SetLocalPlatform(Context->LocalPlatform());
        std::vector<Wendal::Cross::Export::ProxyMap> maps = Brenn::Adapter::SDK::AllProxyMaps();
        Context->BaseSettings(maps, Brenn::Adapter::AheadSetting::FromRemote(), Brenn::Adapter::AheadSetting::ToRemote());
    }

    std::shared_ptr<Wendal::Cross::Api::IConverter> Converter() const { return Context->Converter(); }
    std::shared_ptr<Wendal::Cross::Api::IReferenceManager> Registry() const { return Context->ReferenceManager(); }
    size_t RegistryCount() const {
        return std::static_pointer_cast<Wendal::Cross::Impl::DefaultReferenceManager>(Registry())->Count();
    }

    std::shared_ptr<FakeRemotePlatform> Remote;
    std::shared_ptr<Wendal::Cross::Impl::CrossContext> Context;
};

// Engine, interop, pump, adapter and logger back to their first state
// around each test; the simulated native SDK installed on the Java side.
class BridgeTest : public ::testing::Test {
protected:
    BridgeTest() { Reset(); }
    ~BridgeTest() override {
        Brenn::Adapter::SDK::ResetForTests();
        Reset();
    }

    void InstallNativeSdk() { Native = Wendal::Platform::Simulated::SimulatedNativeSdk::Install(); }

    static void Reset() {
        Brenn::Adapter::SDK::ResetForTests();
        Wendal::Platform::RunOnMainThread::ResetForTests();
        Wendal::Platform::Simulated::SimulatedNativeSdk::ResetForTests();
        KilnEngine::AndroidJavaRegistry::ResetForTests();
        KilnEngine::AndroidJNI::ResetForTests();
        Wendal::Cross::Impl::BrennLogger::ResetForTests();
        System::Threading::MainThread::ResetForTests();
    }

    KilnEngine::FrameDriver m_Frames;
    std::shared_ptr<Wendal::Platform::Simulated::SimulatedNativeSdk> Native;
};

} // namespace BridgeTests
