#pragma once
// The configured services: which service kinds the "config" asset names, in
// first-seen order, with their implementation kinds, and which module
// configures each. Parsed once; the maps are absent until the first
// successful parse.

#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ModuleType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/config/CommonConfigModule.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Quillon::Config {

class ConfigResolver {
public:
    using ServiceType = BrennSDK::Services::Types::ServiceType;
    using ImplType = BrennSDK::Services::Types::ImplType;
    using ModuleType = BrennSDK::Services::Types::ModuleType;

    static ConfigResolver& Instance();
    static void ResetForTests();

    // Completes at once once parsed; otherwise reads ConfigManager's element
    // through ConfigFormatAdapter and fails with what either reports.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> Parse();

    // Null before a parse.
    std::optional<std::vector<ServiceType>> GetServices() const;
    // A kind's implementation kinds, distinct, in first-seen order; null
    // before a parse or for a kind not configured.
    std::optional<std::vector<ImplType>> GetServiceInstances(ServiceType kind) const;
    // The configuration object of the first module that lists the service
    // kind (Builtin when none does), under the implementation kind; null when
    // there is none.
    std::optional<nlohmann::ordered_json> GetConfig(ServiceType mType, ImplType iType) const;
    // Has no effect.
    void RegisterServices() {}

    bool isCfgParsed() const { return m_IsCfgParsed; }

private:
    void Fill(const std::vector<CommonConfigModule>& modules);

    std::optional<std::map<ModuleType, CommonConfigModule>> mCommonModuleMap;
    // In first-seen order of the kinds.
    std::optional<std::vector<std::pair<ServiceType, std::vector<ImplType>>>> mServiceMap;
    std::optional<std::map<ServiceType, ModuleType>> mService2ModuleMap;
    bool m_IsCfgParsed = false;
};

} // namespace Quillon::Config
