#pragma once
// Configuration modules of the in-process SDK (the groups of the "config"
// asset's "modules").

namespace Quillon::BrennSDK::Services::Types {

enum class ModuleType {
    Builtin = 0,
    Login = 1,
    Pay = 2,
    Network = 3,
    Monitor = 4,
    Toolkit = 5,
    Ad = 6,
    Customer = 7,
    Share = 8,
    Other = 9,
};

} // namespace Quillon::BrennSDK::Services::Types
