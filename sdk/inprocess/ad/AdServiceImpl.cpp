/*
 * Routes ad calls to the AdInnerService of the group they name, or of the default group.
 * OnServiceStart reads the placement list, and GetInstance builds a group from that list the first
 * time it is needed, so the start has to come before the first ad call. Groups then stay in
 * m_ServiceMap, and later calls with the same name share their pool and listener.
 */
#include "sdk/inprocess/ad/AdServiceImpl.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/inprocess/ad/AdFailure.h"

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

namespace {

std::string GroupName(const Text& group) { return LowerText(group.value_or(AdServiceImpl::kNoGroup)); }

} // namespace

// Groups built from an earlier list are dropped first, so the next call for a name builds its
// group from the new placements.
void AdServiceImpl::OnServiceStart() {
    using Quillon::BrennSDK::Services::Types::ImplType;
    using Quillon::BrennSDK::Services::Types::ServiceType;
    m_ServiceMap.clear();
    const auto module = Quillon::Config::ConfigManager::Instance().GetConfig(ServiceType::AdService, ImplType::Default);
    // A missing configuration, or one that is not an object, is read as an empty object.
    m_PlacementList = Placement::ListOf(module && module->is_object() ? *module : nlohmann::ordered_json::object());
}

// Keeps the configured order, which the group later uses as its ranking when it chooses an ad to
// show.
std::vector<Placement> AdServiceImpl::GetGroupConfigs(const Text& group) const {
    const std::string name = GroupName(group);
    std::vector<Placement> selected;
    for (const Placement& placement : m_PlacementList) {
        if (placement.Group == name || placement.Group == kSharedGroup) selected.push_back(placement);
    }
    return selected;
}

std::shared_ptr<AdInnerService> AdServiceImpl::GetInstance(const Text& group) {
    const std::string name = GroupName(group);
    const std::vector<Placement> placements = GetGroupConfigs(name);
    // The lookup inserts an empty slot for a new name. If Create throws, the slot stays null and
    // the next call tries again.
    auto& instance = m_ServiceMap[name];
    if (!instance) instance = AdInnerService::Create(name, placements);
    return instance;
}

void AdServiceImpl::StartPreload(int32_t count, bool isPersonalized) { GetInstance(std::string(kNoGroup))->Load(count, false, isPersonalized); }

System::Action<> AdServiceImpl::RegisterStatusListener(const StatusListener& listener) {
    return GetInstance(std::string(kNoGroup))->RegisterStatusListener(listener);
}

AwaitablePtr<Text> AdServiceImpl::Show() { return GetInstance(std::string(kNoGroup))->Show(); }

void AdServiceImpl::SetEvent(const Text&, const std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>&) {
    throw System::NotImplementedException("AdServiceImpl.SetEvent");
}

System::Action<> AdServiceImpl::RegisterListenerGroup(const StatusListener& listener, const Text& group) {
    return GetInstance(group)->RegisterStatusListener(listener);
}

void AdServiceImpl::PreloadGroup(int32_t count, bool isPersonalized, const Text& group) { GetInstance(group)->Load(count, false, isPersonalized); }

AwaitablePtr<Text> AdServiceImpl::ShowGroup(const Text& group) { return GetInstance(group)->Show(); }

void AdServiceImpl::Load(const std::optional<Quillon::BrennSDK::Services::AdConfig>& config) {
    // GetInstance lower-cases the name, so this default reaches the same group as StartPreload and
    // Show.
    const Text group = config && config->Group ? config->Group : Text("NoGroup");
    // Without a config the count is 0: the group is created and its counters are reset, but no
    // load starts.
    GetInstance(group)->Load(config ? config->MaxShowCount : 0, false, false);
}

System::Action<> AdServiceImpl::RegisterConsentListener(const System::Action<System::Action<>, bool>&) {
    throw System::NotImplementedException("AdServiceImpl.RegisterConsentListener");
}

void AdServiceImpl::ShowAdTimeoutTipEnable(int32_t) { throw System::NotImplementedException("AdServiceImpl.ShowAdTimeoutTipEnable"); }

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
