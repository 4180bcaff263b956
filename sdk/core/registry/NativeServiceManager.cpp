/*
 * Keeps one process-wide, two-level map from service kind and implementation kind to a shared
 * instance. RegisterService fills it, GetService looks up a pair and leaves the interface cast to
 * the query, and both reach the map through ThePool.
 */
#include "sdk/core/registry/NativeServiceManager.h"

namespace Quillon::BrennSDK::Native::Server::Svmgr {

namespace {

NativeServiceManager::Pool& ThePool() {
    // Built on the first call, so registration works however early it runs.
    static NativeServiceManager::Pool s_Pool;
    return s_Pool;
}

} // namespace

Services::PresetObject::ServiceHandle NativeServiceManager::GetService(const Services::PresetObject::ServiceQuery& query,
                                                                       Services::Types::ServiceType serviceType,
                                                                       Services::Types::ImplType instanceType) {
    // Lookups use find on a const reference, because operator[] would add an empty entry for each
    // missing kind.
    const Pool& pool = ThePool();
    auto byKind = pool.find(serviceType);
    if (byKind == pool.end()) return {};
    auto instance = byKind->second.find(instanceType);
    if (instance == byKind->second.end()) return {};
    return query.Cast(instance->second);
}

void NativeServiceManager::RegisterService(Services::Types::ServiceType serviceType,
                                           Services::Types::ImplType instanceType,
                                           std::shared_ptr<Services::IServiceObject> instance) {
    // Returning before the map is touched keeps null pointers out of the pool.
    if (!instance) return;
    // The first registration of a kind creates its inner map.
    ThePool()[serviceType][instanceType] = std::move(instance);
}

const NativeServiceManager::Pool& NativeServiceManager::mServiceCachePool() { return ThePool(); }

void NativeServiceManager::ResetForTests() { ThePool().clear(); }

} // namespace Quillon::BrennSDK::Native::Server::Svmgr
