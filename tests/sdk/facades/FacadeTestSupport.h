/*
 * Gives facade tests a controlled process around the code under test. FacadeFixture puts its fakes
 * into the global seams in SetUp and resets them in TearDown. A facade call looks its service up
 * through FakeServiceManager, the fake service returns a Pending, and the facade's awaiter waits
 * there until the test calls Succeed or Fail. Work posted to the main thread then needs Frame() to
 * run. A derived fixture that overrides SetUp or TearDown has to call the base version too.
 */
#pragma once
// Fixture of the facade tests: a clean engine on a fake clock with the
// main-thread queue, a scriptable service manager installed as the
// process's source, awaitables whose outcome the test delivers (at once,
// later, from a worker, twice), a catch-log recorder and an "sdklog" spy.

#include "sdk/facades/MarloSdk.h"
#include "sdk/facades/SdkHelper.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/seams/CatchLog.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/IServiceManager.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/ServiceManagerSource.h"

#include "support/CatchLogRecorder.h"

#include "kiln/base/Clock.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

namespace FacadeTests {

using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Quillon::BrennSDK::Services::IServiceObject;
using Quillon::BrennSDK::Services::PresetObject::IServiceManager;
using Quillon::BrennSDK::Services::PresetObject::ServiceHandle;
using Quillon::BrennSDK::Services::PresetObject::ServiceQuery;

// An SDK error with the given codes.
inline std::exception_ptr SdkError(int code, int subCode, std::string message = "failed") {
    // The codes are set on a NativeEx object that make_exception_ptr copies with its static type,
    // so a handler for NativeEx catches it with both codes intact.
    Brenn::Base::NativeEx error(message);
    error.Code = code;
    error.SubCode = subCode;
    return std::make_exception_ptr(error);
}

// The platform's operation: keeps its awaiters; the test delivers.
template <class T>
class Pending : public IAwaitable<T> {
public:
    void Await(std::shared_ptr<IAwaiter<T>> awaiter) override {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Awaiters.push_back(std::move(awaiter));
        // The answer runs while m_Lock is held, and std::mutex is not recursive: it must use the
        // awaiter it is given and not call this Pending's own methods.
        if (m_Now) m_Now(*m_Awaiters.back());
    }
    void Succeed(const T& value) {
        // Delivery walks a copy of the list with the lock released, so an awaiter may await again
        // from its callback. Awaiters stay listed afterwards, so a second Succeed or Fail reaches
        // them again, which is how a test delivers twice. The value is not stored: with no awaiter
        // yet, the call does nothing.
        for (const auto& awaiter : Awaiters()) awaiter->OnSuccess(value);
    }
    void Fail(std::exception_ptr error) {
        for (const auto& awaiter : Awaiters()) awaiter->OnError(error);
    }
    // Delivered from a worker thread, joined before returning.
    void SucceedFromWorker(const T& value) { std::thread([this, value] { Succeed(value); }).join(); }
    // Answers inside Await.
    void AnswerAtOnce(std::function<void(IAwaiter<T>&)> now) { m_Now = std::move(now); }
    size_t AwaitCount() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Awaiters.size();
    }

private:
    std::vector<std::shared_ptr<IAwaiter<T>>> Awaiters() {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Awaiters;
    }
    std::mutex m_Lock;
    std::vector<std::shared_ptr<IAwaiter<T>>> m_Awaiters;
    std::function<void(IAwaiter<T>&)> m_Now;
};

// Service objects by interface and provider name ("" the default); counts
// lookups; may throw on lookup.
class FakeServiceManager : public IServiceManager {
public:
    // The key is the static type T, not the object's real class. Given a pointer to the fake
    // class, T is deduced as that class, and a query for the interface misses it; name the
    // interface explicitly. Adding under the same type and provider replaces the former service.
    template <class T>
    void Add(std::shared_ptr<T> service, const std::string& provider = "") {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Services[{std::type_index(typeid(T)), provider}] = service;
    }
    template <class T>
    void Remove(const std::string& provider = "") {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Services.erase({std::type_index(typeid(T)), provider});
    }
    // Stays in force for later lookups until it is set to null.
    void ThrowOnLookup(std::exception_ptr error) { m_Throw = std::move(error); }
    int Lookups() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Lookups;
    }

    ServiceHandle GetServiceByImplType(const ServiceQuery& query, Quillon::BrennSDK::Services::Types::ImplType) override {
        // The implementation type is ignored, so this finds the same service as GetDefaultService.
        return Find(query, "");
    }
    ServiceHandle GetServiceByName(const ServiceQuery& query, std::string_view extra) override {
        return Find(query, std::string(extra));
    }
    ServiceHandle GetDefaultService(const ServiceQuery& query) override { return Find(query, ""); }

private:
    ServiceHandle Find(const ServiceQuery& query, const std::string& provider) {
        std::shared_ptr<IServiceObject> found;
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            // Counted before the throw and before the search, so failed and empty lookups are
            // included.
            ++m_Lookups;
            if (m_Throw) std::rethrow_exception(m_Throw);
            auto it = m_Services.find({query.Type, provider});
            if (it != m_Services.end()) found = it->second;
        }
        // A miss reaches Cast as a null pointer. The lock is released by then, so the query's code
        // does not run under it.
        return query.Cast(found);
    }

    mutable std::mutex m_Lock;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<IServiceObject>> m_Services;
    std::exception_ptr m_Throw;
    int m_Lookups = 0;
};

// Keeps the texts CatchFailure sends to telemetry.
class SdkLogSpy {
public:
    void Install() {
        // The sink keeps a raw pointer to this spy, so the spy must live for as long as the sink
        // can be called.
        Marlo::SdkHelper::SetSdkLogSink([this](const std::string& message) { messages.push_back(message); });
    }
    std::vector<std::string> messages;
};

class FacadeFixture : public ::testing::Test {
protected:
    FacadeFixture() {
        // Clears what an earlier test may have left before SetUp builds on these singletons.
        ManagerBuilder::ResetForTests();
        DelegateManager::ResetForTests();
    }
    void SetUp() override {
        // The test's thread becomes the main thread before anything else is set up, so later code
        // sees a main thread to post to.
        System::Threading::MainThread::SetCurrentAsMain();
        manager = std::make_shared<FakeServiceManager>();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Set(manager);
        catchLog = std::make_shared<KilnTests::CatchLogRecorder>();
        Foundation::Seams::CatchLog::Set(catchLog);
        sdkLog.Install();
        (void)ManagerBuilder::Get<DelegateManager>();
    }
    void TearDown() override {
        // The delegates and facades go first, while the log, the service source and the main
        // thread they may use are still in place; the main thread goes last.
        DelegateManager::ResetForTests();
        Marlo::MarloSdk::ResetForTests();
        Marlo::SdkHelper::ResetForTests();
        Foundation::Seams::CatchLog::Reset();
        Quillon::BrennSDK::Services::PresetObject::ServiceManagerSource::Reset();
        KilnEngine::Application::ResetForTests();
        ManagerBuilder::ResetForTests();
        System::Threading::MainThread::ResetForTests();
    }

    // One frame: the main-thread queue drains.
    void Frame() { frames.Step(); }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;

    std::shared_ptr<FakeServiceManager> manager;
    std::shared_ptr<KilnTests::CatchLogRecorder> catchLog;
    SdkLogSpy sdkLog;
};

} // namespace FacadeTests
