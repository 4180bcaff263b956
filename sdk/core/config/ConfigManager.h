#pragma once
// The in-process SDK's configuration, read once, on first use, from the
// packaged text asset "config": JSON whose element "cfg" / regionId / webId
// holds "modules" (module name to configuration object) and "service"
// (module name to the service interfaces it provides).
//
// The text holds application keys, so it never reaches a log: a text that
// cannot be used is described by Problem() through the asset and member
// names and, for bad JSON, the byte position only.
//
// Main-thread (start-up) object; ResetForTests makes the next use read again.

#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Quillon::Config {

class ConfigManager {
public:
    static constexpr const char* ConfigAssetName = "config";

    static ConfigManager& Instance();
    static void ResetForTests();

    // The selected element; JSON null when none could be selected.
    const nlohmann::ordered_json& GetCfg() const { return cfg; }
    // The configuration object of the module that provides the service and
    // implementation kinds; nullopt when no module does.
    std::optional<nlohmann::ordered_json> GetConfig(BrennSDK::Services::Types::ServiceType mType,
                                                    BrennSDK::Services::Types::ImplType iType) const;

    // Why no element was selected; "" when one was.
    const std::string& Problem() const { return m_Problem; }

    std::string regionId = "0";
    std::string webId = "0";
    std::string configStr;
    nlohmann::ordered_json cfg;

private:
    ConfigManager();

    void Select();

    std::string m_Problem;
};

} // namespace Quillon::Config
