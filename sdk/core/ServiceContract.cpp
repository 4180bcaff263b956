/*
 * Looks a contract up by linear scan; the match is exact and case-sensitive, and the result points
 * into the generated table.
 */
#include "sdk/core/ServiceContract.h"

namespace Quillon::BrennSDK::Services::PresetObject {

const ServiceContract* FindServiceContract(std::string_view interfaceName) {
    for (const ServiceContract& contract : ServiceContracts()) {
        if (contract.InterfaceName == interfaceName) return &contract;
    }
    return nullptr;
}

} // namespace Quillon::BrennSDK::Services::PresetObject
