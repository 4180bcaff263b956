#pragma once
// The in-process ad service: the configured placements split into groups,
// one AdInnerService per group, made on the first operation that names it.
// Group names are lower-cased; "nogroup" is the default group; a placement
// of group "SharedGroup" (any capitalisation) serves every group.

#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IAdService.h"
#include "sdk/inprocess/ad/AdInnerService.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

class AdServiceImpl : public Auxiliary::IServiceLifecycle, public Quillon::BrennSDK::Services::IAdService {
public:
    static constexpr const char* ClassName = "AdServiceImpl";
    static constexpr const char* kNoGroup = "nogroup";
    static constexpr const char* kSharedGroup = "sharedgroup";

    void Initialize() override {}
    void StartPreload(int32_t count, bool isPersonalized) override;
    System::Action<> RegisterStatusListener(const StatusListener& listener) override;
    AwaitablePtr<Text> Show() override;
    void SetEvent(const Text& name, const std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>& data) override;
    System::Action<> RegisterListenerGroup(const StatusListener& listener, const Text& group) override;
    void PreloadGroup(int32_t count, bool isPersonalized, const Text& group) override;
    AwaitablePtr<Text> ShowGroup(const Text& group) override;
    void Load(const std::optional<Quillon::BrennSDK::Services::AdConfig>& config) override;
    System::Action<> RegisterConsentListener(const System::Action<System::Action<>, bool>& reselectConsent) override;
    void ShowAdTimeoutTipEnable(int32_t timeout) override;

    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    std::shared_ptr<AdInnerService> GetInstance(const Text& group);
    std::vector<Placement> GetGroupConfigs(const Text& group) const;
    const std::vector<Placement>& placementList() const noexcept { return m_PlacementList; }

private:
    std::map<std::string, std::shared_ptr<AdInnerService>> m_ServiceMap;
    std::vector<Placement> m_PlacementList;
};

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
