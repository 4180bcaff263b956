/*
 * Indexes the configured modules so that services and their settings can be looked up by kind.
 * Parse takes the element from ConfigManager, has ConfigFormatAdapter turn it into modules and
 * passes them to Fill, which builds the three maps the getters read. The getters do not start a
 * parse themselves; called too early, they return nullopt.
 */
#include "sdk/core/config/ConfigResolver.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/Tasker.h"
#include "sdk/core/config/ConfigFormatAdapter.h"
#include "sdk/core/config/ConfigManager.h"

#include <algorithm>

namespace Quillon::Config {

namespace {

using Brenn::Base::Api::Tasker;
using Brenn::Base::Boxed::CrossVoid;

std::unique_ptr<ConfigResolver> s_Instance;

} // namespace

ConfigResolver& ConfigResolver::Instance() {
    if (!s_Instance) s_Instance = std::make_unique<ConfigResolver>();
    return *s_Instance;
}

void ConfigResolver::ResetForTests() { s_Instance.reset(); }

std::shared_ptr<Brenn::Base::Api::IAwaitable<CrossVoid>> ConfigResolver::Parse() {
    if (m_IsCfgParsed) return Tasker<>::Success(CrossVoid{});
    return Tasker<>::Just(CrossVoid{})
        .Map([](const CrossVoid&) {
            const ConfigManager& manager = ConfigManager::Instance();
            // ConfigManager remembers a failed load, so calling Parse again gives the same message
            // until ConfigManager::ResetForTests.
            if (!manager.Problem().empty()) throw System::FormatException(manager.Problem());
            return ConfigFormatAdapter::Instance().adapt(manager.cfg);
        })
        .Map([this](const std::vector<CommonConfigModule>& modules) {
            Fill(modules);
            return CrossVoid{};
        })
        .ToTask();
}

void ConfigResolver::Fill(const std::vector<CommonConfigModule>& modules) {
    // emplace replaces an earlier map with an empty one, so nothing from a previous attempt is
    // mixed in.
    mCommonModuleMap.emplace();
    mServiceMap.emplace();
    mService2ModuleMap.emplace();
    for (const CommonConfigModule& module : modules) {
        (*mCommonModuleMap)[module.moduleType] = module;
        for (const auto& [kind, impl] : module.services) {
            // emplace keeps an existing entry, so the first module listing a kind remains the one
            // GetConfig consults for it.
            mService2ModuleMap->emplace(kind, module.moduleType);
            // A linear search over a vector, since a std::map would lose the first-seen order. The
            // kind is copied in the capture because C++17 lambdas cannot capture a structured
            // binding by name.
            auto entry = std::find_if(mServiceMap->begin(), mServiceMap->end(),
                                      [kind = kind](const auto& e) { return e.first == kind; });
            if (entry == mServiceMap->end()) {
                mServiceMap->emplace_back(kind, std::vector<ImplType>{});
                entry = std::prev(mServiceMap->end());
            }
            if (std::find(entry->second.begin(), entry->second.end(), impl) == entry->second.end()) {
                entry->second.push_back(impl);
            }
        }
    }
    // Set last, so that an exception while filling leaves Parse free to run again.
    m_IsCfgParsed = true;
}

std::optional<std::vector<ConfigResolver::ServiceType>> ConfigResolver::GetServices() const {
    if (!mServiceMap) return std::nullopt;
    std::vector<ServiceType> kinds;
    for (const auto& entry : *mServiceMap) kinds.push_back(entry.first);
    return kinds;
}

std::optional<std::vector<ConfigResolver::ImplType>> ConfigResolver::GetServiceInstances(ServiceType kind) const {
    // A kind gets its first implementation as soon as it is entered, so a list found here is not
    // empty.
    if (!mServiceMap) return std::nullopt;
    for (const auto& entry : *mServiceMap) {
        if (entry.first == kind) return entry.second;
    }
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> ConfigResolver::GetConfig(ServiceType mType, ImplType iType) const {
    if (!mCommonModuleMap || !mService2ModuleMap) return std::nullopt;
    // Just one module is searched. If the first module listing a kind provides only Default for
    // it, asking for another implementation gives nullopt, even when a later module provides that
    // one.
    auto recorded = mService2ModuleMap->find(mType);
    ModuleType moduleType = recorded != mService2ModuleMap->end() ? recorded->second : ModuleType::Builtin;
    auto module = mCommonModuleMap->find(moduleType);
    if (module == mCommonModuleMap->end()) return std::nullopt;
    auto byKind = module->second.config.find(mType);
    if (byKind == module->second.config.end()) return std::nullopt;
    auto entry = byKind->second.find(iType);
    if (entry == byKind->second.end()) return std::nullopt;
    return entry->second;
}

} // namespace Quillon::Config
