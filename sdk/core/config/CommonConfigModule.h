#pragma once
// One configured module of the "config" asset: its module kind, the
// (service kind, implementation kind) pairs it provides in configuration
// order (duplicates possible), and its configuration object under each pair.

#include "sdk/core/ImplType.h"
#include "sdk/core/ModuleType.h"
#include "sdk/core/ServiceType.h"

#include <nlohmann/json.hpp>

#include <map>
#include <utility>
#include <vector>

namespace Quillon::Config {

struct CommonConfigModule {
    using ServiceType = BrennSDK::Services::Types::ServiceType;
    using ImplType = BrennSDK::Services::Types::ImplType;

    BrennSDK::Services::Types::ModuleType moduleType = BrennSDK::Services::Types::ModuleType::Builtin;
    std::vector<std::pair<ServiceType, ImplType>> services;
    std::map<ServiceType, std::map<ImplType, nlohmann::ordered_json>> config;
};

} // namespace Quillon::Config
