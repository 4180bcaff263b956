/*
 * Brings up the services that the configuration names. After parsing, Explore asks ServiceDefiner
 * for the factory of each configured pair and hands the new instance to NoticeServiceOnLoad, which
 * registers and loads it. m_StartQueue carries the instances with a start hook from that phase to
 * NoticeServiceOnStart, so no start hook runs before the last load.
 */
#include "sdk/core/registry/ServiceExplorer.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/Tasker.h"
#include "sdk/core/config/ConfigResolver.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/registry/ServiceDefiner.h"

#include <string>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

namespace {

using Brenn::Base::Api::Tasker;
using Brenn::Base::Boxed::CrossVoid;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using Services::Types::ServiceTypeName;
using Wendal::Cross::Impl::BrennLogger;

std::unique_ptr<ServiceExplorer> s_Instance;

} // namespace

ServiceExplorer& ServiceExplorer::Instance() {
    if (!s_Instance) s_Instance = std::make_unique<ServiceExplorer>();
    return *s_Instance;
}

void ServiceExplorer::ResetForTests() { s_Instance.reset(); }

std::shared_ptr<Brenn::Base::Api::IAwaitable<CrossVoid>> ServiceExplorer::ExploreServices() {
    // The step captures a plain this, so the explorer must outlive the task: ResetForTests may
    // only run once the task has finished.
    return Tasker<>::Create(Quillon::Config::ConfigResolver::Instance().Parse())
        .Map([this](const CrossVoid&) {
            Explore();
            return CrossVoid{};
        })
        .ToTask();
}

void ServiceExplorer::Explore() {
    BrennLogger::Log("ExploreServices start");
    BrennLogger::Log("ExploreServices serviceTypes start");
    // A queue left by an exploration that failed half-way starts nothing now.
    m_StartQueue.clear();
    const auto& resolver = Quillon::Config::ConfigResolver::Instance();
    for (ServiceType kind : resolver.GetServices().value_or(std::vector<ServiceType>{})) {
        const ServiceDefiner::FactoryMap* factories = ServiceDefiner::GetDefinedServiceTypeMeta(kind);
        // Null means a kind without a map, as after CleanServiceTypeMeta. A row kind whose classes
        // are not bound passes here and fails at the factory lookup below.
        if (!factories) {
            BrennLogger::Log("ExploreServices specifyServiceDefiner == null");
            throw System::Exception("serviceTypes 未找到" + std::string(ServiceTypeName::GetName(kind)));
        }
        BrennLogger::Log("ExploreServices serviceTypes " + std::string(ServiceTypeName::GetName(kind)));
        for (ImplType impl : resolver.GetServiceInstances(kind).value_or(std::vector<ImplType>{})) {
            auto factory = factories->find(impl);
            // Define can store an empty factory, and calling an empty std::function would throw
            // std::bad_function_call, so both cases end here.
            if (factory == factories->end() || !factory->second) {
                BrennLogger::Log("ExploreServices !specifyServiceDefiner");
                throw System::Exception();
            }
            ServiceInstance instance = factory->second();
            if (!instance.Service) {
                BrennLogger::Log("ExploreServices instance == null");
                throw System::Exception();
            }
            BrennLogger::Log("ExploreServices serviceTypes RegisterService");
            NoticeServiceOnLoad(kind, impl, instance, ServiceInstance::LoadHookName);
        }
    }
    NoticeServiceOnStart(m_StartQueue, ServiceInstance::StartHookName);
    BrennLogger::Log("ExploreServices Success");
}

void ServiceExplorer::NoticeServiceOnLoad(ServiceType sType, ImplType iType, const ServiceInstance& instance,
                                          std::string_view funcKey) {
    // Registration comes before the load hook, so a hook that throws leaves its service registered
    // but not queued.
    NativeServiceManager::RegisterService(sType, iType, instance.Service);
    if (const auto* load = instance.Hook(funcKey)) (*load)();
    // The queued copy holds the service strongly, so the weak pointer inside a hook made by
    // InstanceOf still locks at the start.
    if (instance.Hook(ServiceInstance::StartHookName)) m_StartQueue.push_back(instance);
}

void ServiceExplorer::NoticeServiceOnStart(std::vector<ServiceInstance>& queue, std::string_view funcKey) {
    // A start hook must not reach NoticeServiceOnLoad on this explorer: growing the vector during
    // the walk would invalidate the loop.
    for (const ServiceInstance& instance : queue) {
        BrennLogger::Log("ExploreServices NoticeServiceOnStart " + std::string(funcKey));
        if (const auto* start = instance.Hook(funcKey)) (*start)();
    }
    queue.clear();
}

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
