#include "sdk/inprocess/InProcessServices.h"

#include "sdk/core/registry/ServiceCatalogue.h"
#include "sdk/core/registry/ServiceInstance.h"
#include "sdk/inprocess/log/DefaultLogService.h"
#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/monitor/BigDataMonitorServiceImpl.h"
#include "sdk/inprocess/net/GatewayServiceImpl.h"
#include "sdk/inprocess/net/NetworkStatistics.h"
#include "sdk/inprocess/tools/NetLogHelper.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl {

void InProcessServices::Bind() {
    using Svmgr::FactoryOf;
    using Svmgr::ServiceCatalogue;
    Net::GatewayServiceImpl::Register();
    ServiceCatalogue::Bind(Core::Log::DefaultLogService::ClassName, FactoryOf<Core::Log::DefaultLogService>());
    ServiceCatalogue::Bind(Core::Monitor::BigDataMonitorServiceImpl::ClassName,
                           FactoryOf<Core::Monitor::BigDataMonitorServiceImpl>());
    Core::Log::TolvaneLogger::Install();
    Net::NetworkStatistics::Set(Tools::NetLogHelper::Instance());
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl
