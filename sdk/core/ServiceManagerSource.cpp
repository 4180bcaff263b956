/*
 * Holds one provider function under a mutex and asks it for the service manager on each Get. A
 * manager set directly is wrapped in a provider too, so Get has a single path, and a shared
 * do-nothing manager stands in whenever no real one can be had.
 */
#include "sdk/core/ServiceManagerSource.h"

#include "sdk/core/BrennLogger.h"

#include <exception>
#include <mutex>
#include <utility>

namespace Quillon::BrennSDK::Services::PresetObject {

namespace {

// Answers every lookup with nothing.
class EmptyServiceManager final : public IServiceManager {
public:
    ServiceHandle GetServiceByImplType(const ServiceQuery&, Types::ImplType) override { return {}; }
    ServiceHandle GetServiceByName(const ServiceQuery&, std::string_view) override { return {}; }
    ServiceHandle GetDefaultService(const ServiceQuery&) override { return {}; }
};

std::mutex s_Lock;
ServiceManagerSource::Provider s_Provider;

const std::shared_ptr<IServiceManager>& Empty() {
    static const std::shared_ptr<IServiceManager> s_Empty = std::make_shared<EmptyServiceManager>();
    return s_Empty;
}

} // namespace

void ServiceManagerSource::Set(std::shared_ptr<IServiceManager> manager) {
    // Wrapping a null manager would leave a provider in place and make IsInstalled report true.
    if (!manager) {
        Reset();
        return;
    }
    Set(Provider([manager = std::move(manager)] { return manager; }));
}

void ServiceManagerSource::Set(Provider provider) {
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Provider = std::move(provider);
}

void ServiceManagerSource::Reset() {
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Provider = nullptr;
}

std::shared_ptr<IServiceManager> ServiceManagerSource::Get() {
    // The provider is copied under the lock but run outside it: s_Lock is not recursive, so a
    // provider that called Set, Reset or IsInstalled would otherwise lock it twice.
    Provider provider;
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        provider = s_Provider;
    }
    if (!provider) return Empty();
    try {
        std::shared_ptr<IServiceManager> manager = provider();
        return manager ? manager : Empty();
    } catch (...) {
        Wendal::Cross::Impl::BrennLogger::LogException(std::current_exception());
        return Empty();
    }
}

// Tells only that a provider is set; Get can still return the empty manager if that provider gives
// null or throws.
bool ServiceManagerSource::IsInstalled() {
    std::lock_guard<std::mutex> guard(s_Lock);
    return static_cast<bool>(s_Provider);
}

} // namespace Quillon::BrennSDK::Services::PresetObject
