/*
 * Keeps one process-wide shared pointer to the installed statistics in a function-local static.
 * Get hands out a shared copy, so a holder keeps its instance alive after Set or Reset replaces
 * it.
 */
#include "sdk/inprocess/net/NetworkStatistics.h"

#include <utility>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

namespace {

std::shared_ptr<INetworkStatistics>& Installed() {
    static std::shared_ptr<INetworkStatistics> s_Statistics;
    return s_Statistics;
}

} // namespace

std::shared_ptr<INetworkStatistics> NetworkStatistics::Get() { return Installed(); }

void NetworkStatistics::Set(std::shared_ptr<INetworkStatistics> statistics) { Installed() = std::move(statistics); }

void NetworkStatistics::Reset() { Installed() = nullptr; }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
