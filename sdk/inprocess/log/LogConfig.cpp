/*
 * Turns the host lists of the current SDK settings into full upload addresses.
 */
#include "sdk/inprocess/log/LogConfig.h"

#include "sdk/inprocess/config/SdkSettings.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

namespace {

// Order and duplicates are kept, and an empty host list gives an empty result, which Gateway
// treats as a table without addresses.
std::vector<std::string> Addresses(const std::vector<std::string>& hosts) {
    std::vector<std::string> addresses;
    for (const std::string& host : hosts) addresses.push_back("https://" + host + LogConfig::UploadPath);
    return addresses;
}

} // namespace

// The settings are read on each call, so changed hosts take effect when Gateway next builds its
// tables.
std::vector<std::string> LogConfig::OverseasGatewaysNormal() { return Addresses(SdkSettings::Current().OverseasLogHosts); }

std::vector<std::string> LogConfig::OverseasGatewaysDcdn() { return Addresses(SdkSettings::Current().OverseasLogDcdnHosts); }

std::vector<std::string> LogConfig::MainlandGatewaysDcdn() { return Addresses(SdkSettings::Current().MainlandLogDcdnHosts); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
