/*
 * Fills the service catalogue with the implementations this library offers and then sets two
 * process-wide hooks. Each catalogue row pairs a class's own ClassName with a factory for that
 * same class, so a service can later be found by name and created without its caller including the
 * class. The gateway comes first and goes through its own Register() instead of a row here. After
 * the rows come the logger installation and the link between the network statistics and the log
 * helper, which are not catalogue entries.
 */
#include "sdk/inprocess/InProcessServices.h"

#include "sdk/core/registry/ServiceCatalogue.h"
#include "sdk/core/registry/ServiceInstance.h"
#include "sdk/inprocess/account/AccountServiceImpl.h"
#include "sdk/inprocess/ad/AdServiceImpl.h"
#include "sdk/inprocess/ad/DouyinAdImpl.h"
#include "sdk/inprocess/ad/WechatAdImpl.h"
#include "sdk/inprocess/log/DefaultLogService.h"
#include "sdk/inprocess/login/DeviceLoginServiceImpl.h"
#include "sdk/inprocess/login/DouyinMngLoginImpl.h"
#include "sdk/inprocess/login/QQWebLoginImpl.h"
#include "sdk/inprocess/login/WeChatWebLoginImpl.h"
#include "sdk/inprocess/login/WechatMNGLoginImpl.h"
#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/monitor/BigDataMonitorServiceImpl.h"
#include "sdk/inprocess/net/GatewayServiceImpl.h"
#include "sdk/inprocess/translate/TranslateServiceImpl.h"
#include "sdk/inprocess/other/CloudStoreageImpl.h"
#include "sdk/inprocess/customer/WechatMngCustomerImpl.h"
#include "sdk/inprocess/customer/DouyinMngCustomerImpl.h"
#include "sdk/inprocess/other/WechatMngSubscribeImpl.h"
#include "sdk/inprocess/share/WechatMngShareImpl.h"
#include "sdk/inprocess/monitor/TencentDataNexusImpl.h"
#include "sdk/inprocess/monitor/SolarEngineMonitorImpl.h"
#include "sdk/inprocess/net/NetworkStatistics.h"
#include "sdk/inprocess/pay/VersionPayServiceImpl.h"
#include "sdk/inprocess/pay/WeChatMngAndroidPayImpl.h"
#include "sdk/inprocess/pay/WeChatMngIosPayImpl.h"
#include "sdk/inprocess/pay/DouyinMngAndroidPayImpl.h"
#include "sdk/inprocess/pay/DouyinMngIosPayImpl.h"
#include "sdk/inprocess/tools/NetLogHelper.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl {

// A new service needs two edits in this file, its include at the top and a row here. A class that
// has only the include compiles and links without complaint, but this function gives the catalogue
// no factory for it.
void InProcessServices::Bind() {
    using Svmgr::FactoryOf;
    using Svmgr::ServiceCatalogue;
    // What this binds, and under which names, is decided inside the gateway class. Look there, not
    // in the rows below, when the gateway's entry has to change.
    Net::GatewayServiceImpl::Register();
    // Both halves of a row must name the same class. With one class's ClassName beside another's
    // FactoryOf, the row still compiles, and a lookup by name then yields the wrong
    // implementation.
    ServiceCatalogue::Bind(Core::Log::DefaultLogService::ClassName, FactoryOf<Core::Log::DefaultLogService>());
    ServiceCatalogue::Bind(Core::Monitor::BigDataMonitorServiceImpl::ClassName,
                           FactoryOf<Core::Monitor::BigDataMonitorServiceImpl>());
    ServiceCatalogue::Bind(Core::AccountServiceImpl::ClassName, FactoryOf<Core::AccountServiceImpl>());
    ServiceCatalogue::Bind(Login::DeviceLoginServiceImpl::ClassName, FactoryOf<Login::DeviceLoginServiceImpl>());
    ServiceCatalogue::Bind(Login::QQWebLoginImpl::ClassName, FactoryOf<Login::QQWebLoginImpl>());
    ServiceCatalogue::Bind(Login::WeChatWebLoginImpl::ClassName, FactoryOf<Login::WeChatWebLoginImpl>());
    ServiceCatalogue::Bind(Login::WechatMNGLoginImpl::ClassName, FactoryOf<Login::WechatMNGLoginImpl>());
    ServiceCatalogue::Bind(Login::DouyinMngLoginImpl::ClassName, FactoryOf<Login::DouyinMngLoginImpl>());
    ServiceCatalogue::Bind(Pay::VersionPayServiceImpl::ClassName, FactoryOf<Pay::VersionPayServiceImpl>());
    // The Android and iOS variants are both bound, with no platform test around them. Binding only
    // makes a class available; which one is used is settled elsewhere.
    ServiceCatalogue::Bind(Pay::WeChatMngAndroidPayImpl::ClassName, FactoryOf<Pay::WeChatMngAndroidPayImpl>());
    ServiceCatalogue::Bind(Pay::WeChatMngIosPayImpl::ClassName, FactoryOf<Pay::WeChatMngIosPayImpl>());
    ServiceCatalogue::Bind(Pay::DouyinMngAndroidPayImpl::ClassName, FactoryOf<Pay::DouyinMngAndroidPayImpl>());
    ServiceCatalogue::Bind(Pay::DouyinMngIosPayImpl::ClassName, FactoryOf<Pay::DouyinMngIosPayImpl>());
    ServiceCatalogue::Bind(Translate::TranslateServiceImpl::ClassName, FactoryOf<Translate::TranslateServiceImpl>());
    ServiceCatalogue::Bind(Other::CloudStoreageImpl::ClassName, FactoryOf<Other::CloudStoreageImpl>());
    ServiceCatalogue::Bind(Customer::WechatMngCustomerImpl::ClassName, FactoryOf<Customer::WechatMngCustomerImpl>());
    ServiceCatalogue::Bind(Customer::DouyinMngCustomerImpl::ClassName, FactoryOf<Customer::DouyinMngCustomerImpl>());
    ServiceCatalogue::Bind(Other::WechatMngSubscribeImpl::ClassName, FactoryOf<Other::WechatMngSubscribeImpl>());
    ServiceCatalogue::Bind(Share::WechatMngShareImpl::ClassName, FactoryOf<Share::WechatMngShareImpl>());
    ServiceCatalogue::Bind(Core::Monitor::TencentDataNexusImpl::ClassName, FactoryOf<Core::Monitor::TencentDataNexusImpl>());
    ServiceCatalogue::Bind(Core::Monitor::SolarEngineMonitorImpl::ClassName, FactoryOf<Core::Monitor::SolarEngineMonitorImpl>());
    // The leading :: is required. Inside Quillon::BrennSDK a plain BrennSDK resolves to that
    // enclosing namespace, where Runtime is not the one meant, while the ad classes live under a
    // separate top-level BrennSDK.
    ServiceCatalogue::Bind(::BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad::AdServiceImpl::ClassName,
                           FactoryOf<::BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad::AdServiceImpl>());
    ServiceCatalogue::Bind(::BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad::DouyinAdImpl::ClassName,
                           FactoryOf<::BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad::DouyinAdImpl>());
    ServiceCatalogue::Bind(::BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad::WechatAdImpl::ClassName,
                           FactoryOf<::BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad::WechatAdImpl>());
    Core::Log::TolvaneLogger::Install();
    // Hands over the one shared helper through a static setter, so the link holds for the process
    // and not for a single gateway object.
    Net::NetworkStatistics::Set(Tools::NetLogHelper::Instance());
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl
