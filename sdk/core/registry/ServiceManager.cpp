/*
 * Builds the service registry on construction and answers lookups by interface name. The
 * constructor binds the built-in classes, then chains the exploration and the gateway's Initialize
 * into one task whose handlers only log. The lookups all end in GetServiceByName, which turns both
 * names into enum values and asks NativeServiceManager; none of them waits for that task.
 */
#include "sdk/core/registry/ServiceManager.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/Tasker.h"
#include "sdk/core/builtin/BuiltinServices.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/config/ConfigResolver.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/registry/ServiceCatalogue.h"
#include "sdk/core/registry/ServiceDefiner.h"
#include "sdk/core/registry/ServiceExplorer.h"
#include "sdk/core/services/IGatewayInnerService.h"
#include "sdk/core/services/IGatewayService.h"

#include <exception>

namespace Quillon::BrennSDK::Services::PresetObject {

namespace {

using Brenn::Base::Api::Awaiter;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::Tasker;
using Brenn::Base::Boxed::CrossVoid;
using Native::Server::Svinner::IGatewayInnerService;
using Native::Server::Svmgr::NativeServiceManager;
using Native::Server::Svmgr::ServiceExplorer;
using Types::ImplType;
using Types::ImplTypeName;
using Types::ServiceType;
using Types::ServiceTypeName;
using Wendal::Cross::Impl::BrennLogger;

// Has to remain a name that ImplTypeName::Parse accepts, or each GetDefaultService call throws.
constexpr const char* DefaultImplementation = "default";

// The gateway's Initialize, or a failure naming what is missing.
std::shared_ptr<IAwaitable<CrossVoid>> InitializeGateway() {
    // Depends on the exploration having run, since that is what registers the configured gateway.
    auto gateway = NativeServiceManager::GetService<IGatewayService>(ServiceType::GatewayService, ImplType::Default);
    if (!gateway) throw System::InvalidOperationException("ServiceManager, the IGatewayService is not configured");
    // The gateway is registered under its public interface, while Initialize belongs to the inner
    // one; the same object has to implement both.
    auto inner = std::dynamic_pointer_cast<IGatewayInnerService>(gateway);
    if (!inner) {
        throw System::InvalidOperationException("ServiceManager, the IGatewayService is not an IGatewayInnerService");
    }
    auto initialize = inner->Initialize();
    if (!initialize) throw System::InvalidOperationException("ServiceManager, IGatewayInnerService.Initialize gave nothing");
    return initialize;
}

// An exception_ptr can only be read by rethrowing it. It must not be null; anything not derived
// from std::exception gives an empty message.
std::string MessageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

} // namespace

ServiceManager::ServiceManager() {
    // Must precede the exploration, which fails on a configured kind whose class has no factory.
    Native::Server::Svimpl::Core::BuiltinServices::Bind();
    BrennLogger::Log("---------初始化开始----------");
    std::shared_ptr<IAwaitable<CrossVoid>> start =
        Tasker<>::Create(ServiceExplorer::Instance().ExploreServices())
            .TaskMap([](const CrossVoid&) { return InitializeGateway(); })
            .Map([](const CrossVoid&) { return CrossVoid{}; })
            .ToTask();
    // The exploration is cold, so awaiting is what sets the chain going. The handlers capture
    // nothing and do not depend on the manager's lifetime.
    start->Await(Awaiter::Create<CrossVoid>([](const CrossVoid&) { BrennLogger::Log("---------初始化成功----------"); },
                                            [](std::exception_ptr error) {
                                                BrennLogger::LogError("---------初始化失败----------" + MessageOf(error));
                                            },
                                            Awaiter::AwaiterFlags::OneChance));
}

ServiceHandle ServiceManager::GetServiceByImplType(const ServiceQuery& query, ImplType extra) {
    return GetServiceByName(query, ImplTypeName::GetName(extra));
}

ServiceHandle ServiceManager::GetServiceByName(const ServiceQuery& query, std::string_view extra) {
    // For example, "ILoginService" with "qq" gives LoginService and QQ, the pair under which the
    // explorer registers QQWebLoginImpl.
    std::optional<ServiceType> kind = ServiceTypeName::ForInterface(query.InterfaceName);
    std::optional<ImplType> impl = ImplTypeName::Parse(extra);
    if (!kind || !impl) throw System::NotImplementedException();
    return NativeServiceManager::GetService(query, *kind, *impl);
}

ServiceHandle ServiceManager::GetDefaultService(const ServiceQuery& query) {
    return GetServiceByName(query, DefaultImplementation);
}

void ServiceManager::ResetForTests() {
    // Definer and catalogue are reset together: a table left filled would keep factories of
    // classes no longer bound, because a re-read only adds. The next constructor binds the core
    // classes again; other layers have to repeat their own Bind calls.
    Native::Server::Svmgr::ServiceDefiner::ResetForTests();
    Native::Server::Svmgr::ServiceCatalogue::ResetForTests();
    NativeServiceManager::ResetForTests();
    ServiceExplorer::ResetForTests();
    Quillon::Config::ConfigResolver::ResetForTests();
    Quillon::Config::ConfigManager::ResetForTests();
}

} // namespace Quillon::BrennSDK::Services::PresetObject
