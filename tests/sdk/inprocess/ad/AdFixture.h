/*
 * Runs the ad service and the Douyin and WeChat managers against scripted fake hosts, without a
 * real platform or real waiting. SetUp registers a fresh pair of fakes; a test scripts them,
 * builds a registry through StartPlacements or StartRun, and begins awaitables with Start. Seconds
 * then steps the frames in which host answers and waits fall due, and the test reads the Outcome.
 * `service` is null, and Group unusable, until a run has started.
 */
#pragma once
// The in-process ad service over the fake mini-game hosts' ads: a registry
// with the ad service and both ad managers, frames on a fake clock.

#include "kiln/base/MainThread.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/FrameTimers.h"
#include "platform/minigame/FakeMiniGameAds.h"
#include "sdk/inprocess/AwaitOutcome.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/registry/RegistryTestSupport.h"
#include "sdk/core/registry/ServiceInstance.h"
#include "sdk/inprocess/ad/AdServiceImpl.h"
#include "sdk/inprocess/ad/DouyinAdImpl.h"
#include "sdk/inprocess/ad/WechatAdImpl.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace AdTestSupport {

using namespace RegistryTestSupport;
using Json = nlohmann::ordered_json;
namespace Ad = ::BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad;
using KilnEngine::MiniGame::AdHost;
using KilnEngine::MiniGame::FakeMiniGameAds;
using KilnEngine::MiniGame::MiniGameAds;

using InProcessTestSupport::Outcome;

template <class T>
std::shared_ptr<Outcome<T>> Start(const std::shared_ptr<IAwaitable<T>>& awaitable) {
    return InProcessTestSupport::StartAwait(awaitable);
}

// A null group or type leaves the member out instead of writing an empty value, so tests can cover
// an absent group.
inline Json PlacementOf(const char* id, const char* platform, const char* group = nullptr, const char* type = nullptr) {
    Json placement = {{"placement", id}, {"platform", platform}};
    if (group) placement["group"] = group;
    if (type) placement["type"] = type;
    return placement;
}

class AdFixture : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        System::Threading::MainThread::SetCurrentAsMain();
        Ad::DouyinAdImpl::ResetForTests();
        Ad::WechatAdImpl::ResetForTests();
        MiniGameAds::Set(AdHost::Douyin, douyin);
        MiniGameAds::Set(AdHost::WeChat, wechat);
    }
    void TearDown() override {
        // Same order as in StartRun: the run's objects are released before the timers and hosts
        // they use are reset.
        service.reset();
        manager.reset();
        KilnEngine::FrameTimers::ResetForTests();
        MiniGameAds::ResetForTests();
        RegistryFixture::TearDown();
        System::Threading::MainThread::ResetForTests();
    }

    // The registry of one run with the ad module's configuration.
    void StartRun(Json adConfig) {
        service.reset();
        manager.reset();
        KilnEngine::FrameTimers::ResetForTests();
        Quillon::BrennSDK::Services::PresetObject::ServiceManager::ResetForTests();
        Svmgr::ServiceCatalogue::Bind(Ad::AdServiceImpl::ClassName, Svmgr::FactoryOf<Ad::AdServiceImpl>());
        Svmgr::ServiceCatalogue::Bind(Ad::DouyinAdImpl::ClassName, Svmgr::FactoryOf<Ad::DouyinAdImpl>());
        Svmgr::ServiceCatalogue::Bind(Ad::WechatAdImpl::ClassName, Svmgr::FactoryOf<Ad::WechatAdImpl>());
        // Only the default module takes the caller's configuration. Both manager modules serve one
        // interface and are told apart by the ImplType given to GetService.
        WriteConfig({{"module_Ad_ad_default", std::move(adConfig), {"IAdService"}},
                     {"module_Ad_x_Douyin", Json::object(), {"IAdManagerService"}},
                     {"module_Ad_x_WeChat", Json::object(), {"IAdManagerService"}}});
        manager = Build();
        service = std::dynamic_pointer_cast<Ad::AdServiceImpl>(Svmgr::NativeServiceManager::GetService<Services::IAdService>(
            Services::Types::ServiceType::AdService, Services::Types::ImplType::Default));
        // A fatal assertion returns from StartRun only; the calling function goes on.
        ASSERT_NE(service, nullptr) << LogText();
    }
    void StartPlacements(const std::vector<Json>& placements) {
        Json list = Json::array();
        for (const Json& placement : placements) list.push_back(placement);
        StartRun(Json{{"placement", list}});
    }

    std::string LogText() const {
        std::string text;
        for (const auto& entry : m_Log.Entries()) text += entry.condition + "\n";
        return text;
    }
    void Seconds(double seconds) {
        // The tolerance absorbs rounding: ten additions of 0.1 give slightly less than 1.0, which
        // would otherwise cost Seconds(1.0) an eleventh frame. A part of a step rounds up to a
        // whole frame.
        for (double passed = 0; passed < seconds - 1e-9; passed += 0.1) frames.StepBy(0.1f);
    }
    std::shared_ptr<Ad::AdInnerService> Group(const char* name = "nogroup") { return service->GetInstance(std::string(name)); }

    KilnEngine::FrameDriver frames{0.1f};
    // StartRun leaves the fakes alone, so scripts and recorded calls carry over between the runs
    // of one test.
    std::shared_ptr<FakeMiniGameAds> douyin = std::make_shared<FakeMiniGameAds>();
    std::shared_ptr<FakeMiniGameAds> wechat = std::make_shared<FakeMiniGameAds>();
    std::unique_ptr<Quillon::BrennSDK::Services::PresetObject::ServiceManager> manager;
    std::shared_ptr<Ad::AdServiceImpl> service;
};

} // namespace AdTestSupport
