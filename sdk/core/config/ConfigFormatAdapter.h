#pragma once
// Turns the selected configuration element into its modules.
//
// A module name is "builtin" (Builtin, Default) or four parts joined by "_":
// "module", a ModuleType name, any text, an ImplType name or "default". The
// two kind names ignore case; "default" must be written in lower case (the
// ImplType Default is not matched by its own name), and a kind name holding
// "_" (Xiaomi_oversea) cannot be named. Two module names of one ModuleType
// share one module.

#include "sdk/core/ImplType.h"
#include "sdk/core/ModuleType.h"
#include "sdk/core/config/CommonConfigModule.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>
#include <vector>

namespace Quillon::Config {

class ConfigFormatAdapter {
public:
    static ConfigFormatAdapter& Instance();

    // The modules in the order their kinds were first seen. Throws
    // System::Exception "module not found, module name: <name>" or "service
    // type not found, module name: <name>, service type name: <service>", and
    // System::FormatException naming the member or module when the element
    // is not of the expected shape (never quoting configuration values).
    std::vector<CommonConfigModule> adapt(const nlohmann::ordered_json& cfg) const;

    static std::pair<BrennSDK::Services::Types::ModuleType, BrennSDK::Services::Types::ImplType> IdentifyModule(
        std::string_view name);
};

} // namespace Quillon::Config
