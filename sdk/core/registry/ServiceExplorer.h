#pragma once
// Creates the configured services: for each configured service kind, in
// configuration order, and each of its implementation kinds, the table's
// factory makes the instance, which is registered and loaded at once; once
// all are, the start hooks run in registration order. A failure stops where
// it happens: instances registered so far stay, none is started.

#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/ServiceInstance.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svmgr {

class ServiceExplorer {
public:
    static ServiceExplorer& Instance();
    static void ResetForTests();

    // Parses the configuration first; a cold awaitable that catches what a
    // step throws.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> ExploreServices();

    // Registers the instance, runs its hook named `funcKey` (OnServiceLoad)
    // and queues it for the start when it has one.
    void NoticeServiceOnLoad(Services::Types::ServiceType sType, Services::Types::ImplType iType,
                             const ServiceInstance& instance, std::string_view funcKey);
    // Runs each queued instance's hook named `funcKey` (OnServiceStart) in
    // order, then empties the queue.
    void NoticeServiceOnStart(std::vector<ServiceInstance>& queue, std::string_view funcKey);

private:
    void Explore();

    std::vector<ServiceInstance> m_StartQueue;
};

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
