/*
 * Converts the selected configuration into the list of CommonConfigModule from which
 * ConfigResolver fills its maps. adapt walks "modules" in document order, has IdentifyModule turn
 * each module name into a module kind and an implementation kind, then looks up the same name
 * under "service" for the interfaces it provides. The result is all or nothing: a name or shape
 * that cannot be understood throws, and the partly built list is discarded. The singleton holds no
 * state, so adapt can be repeated on the same input.
 */
#include "sdk/core/config/ConfigFormatAdapter.h"

#include "kiln/base/Exceptions.h"

#include <map>
#include <string>

namespace Quillon::Config {

namespace {

using BrennSDK::Services::Types::ImplType;
using BrennSDK::Services::Types::ImplTypeName;
using BrennSDK::Services::Types::ModuleType;
using BrennSDK::Services::Types::ModuleTypeName;
using BrennSDK::Services::Types::ServiceType;
using BrennSDK::Services::Types::ServiceTypeName;

constexpr size_t ModuleNameParts = 4;

// Does not return, which is why IdentifyModule may dereference its optionals after the checks and
// end without a return statement.
[[noreturn]] void ModuleNotFound(std::string_view name) {
    throw System::Exception("module not found, module name: " + std::string(name));
}

// The result refers into cfg, so cfg must outlive it. A missing member and one of another type get
// the same message.
const nlohmann::ordered_json& ObjectMember(const nlohmann::ordered_json& cfg, const char* member) {
    auto found = cfg.find(member);
    if (found == cfg.end() || !found->is_object()) {
        throw System::FormatException(std::string("ConfigFormatAdapter.adapt, the configuration has no object \"") +
                                      member + "\"");
    }
    return *found;
}

} // namespace

ConfigFormatAdapter& ConfigFormatAdapter::Instance() {
    static ConfigFormatAdapter s_Instance;
    return s_Instance;
}

std::pair<ModuleType, ImplType> ConfigFormatAdapter::IdentifyModule(std::string_view name) {
    // The name is cut at each "_", empty pieces included, and the count must match exactly.
    // "module_Builtin_x_default" is cut at positions 6, 14 and 16 and gives (Builtin, Default);
    // the third piece, "x", is not looked at.
    if (name.starts_with("module")) {
        std::vector<std::string_view> parts;
        size_t start = 0;
        while (true) {
            size_t split = name.find('_', start);
            // For the last piece split is npos, and npos as the count makes substr run to the end
            // of the name.
            parts.push_back(name.substr(start, split == std::string_view::npos ? split : split - start));
            if (split == std::string_view::npos) break;
            start = split + 1;
        }
        if (parts.size() != ModuleNameParts) ModuleNotFound(name);
        std::optional<ModuleType> module = ModuleTypeName::Parse(parts[1]);
        if (!module) ModuleNotFound(name);
        if (parts[3] == "default") return {*module, ImplType::Default};
        std::optional<ImplType> impl = ImplTypeName::Parse(parts[3]);
        if (!impl || *impl == ImplType::Default) ModuleNotFound(name);
        return {*module, *impl};
    }
    if (name == "builtin") return {ModuleType::Builtin, ImplType::Default};
    ModuleNotFound(name);
}

std::vector<CommonConfigModule> ConfigFormatAdapter::adapt(const nlohmann::ordered_json& cfg) const {
    // find on a JSON value that is not an object just finds nothing, so without this test such
    // input would be reported as lacking "modules".
    if (!cfg.is_object()) throw System::FormatException("ConfigFormatAdapter.adapt, the configuration is not an object");
    const nlohmann::ordered_json& modules = ObjectMember(cfg, "modules");
    const nlohmann::ordered_json& service = ObjectMember(cfg, "service");

    std::vector<CommonConfigModule> result;
    // Holds positions rather than pointers, because push_back may move the elements of result.
    std::map<ModuleType, size_t> indexOf;
    // Keyed by exact spelling: "IPackageService" and "ipackageservice" take two entries that lead
    // to the same kind.
    std::map<std::string, ServiceType> serviceCache;
    for (const auto& [moduleName, moduleConfig] : modules.items()) {
        auto [moduleType, implType] = IdentifyModule(moduleName);
        auto known = indexOf.find(moduleType);
        if (known == indexOf.end()) {
            CommonConfigModule module;
            module.moduleType = moduleType;
            result.push_back(std::move(module));
            known = indexOf.emplace(moduleType, result.size() - 1).first;
        }
        CommonConfigModule& module = result[known->second];

        // The lookup is driven by "modules", so a "service" entry with no module of the same name
        // is never visited. An empty array is accepted and adds no services.
        auto names = service.find(moduleName);
        if (names == service.end() || !names->is_array()) {
            throw System::FormatException("ConfigFormatAdapter.adapt, module " + moduleName +
                                          " has no \"service\" array");
        }
        for (const nlohmann::ordered_json& entry : *names) {
            if (!entry.is_string()) {
                throw System::FormatException("ConfigFormatAdapter.adapt, module " + moduleName +
                                              " lists a service that is not a name");
            }
            const std::string& serviceName = entry.get_ref<const std::string&>();
            auto cached = serviceCache.find(serviceName);
            if (cached == serviceCache.end()) {
                // "I" + the kind's name compared in upper case, so "iloginservice" is found too.
                std::optional<ServiceType> kind = ServiceTypeName::ForInterface(serviceName);
                if (!kind) {
                    throw System::Exception("service type not found, module name: " + moduleName +
                                            ", service type name: " + serviceName);
                }
                cached = serviceCache.emplace(serviceName, *kind).first;
            }
            // Repeated pairs stay in this list; ConfigResolver::Fill is where they are reduced to
            // distinct ones.
            module.services.emplace_back(cached->second, implType);
            // First wins: two module names of one kind share a module, and the
            // pair's configuration stays the one of the module that listed it first.
            module.config[cached->second].emplace(implType, moduleConfig);
        }
    }
    return result;
}

} // namespace Quillon::Config
