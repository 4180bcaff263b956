#pragma once
// The bridge context of one remote platform. Create() makes the four parts in
// this order, each installing itself as it is made (phase 1): the converter,
// the local dispatcher, the reference registry, the proxy-type storage; then
// runs their completions in the same order (phase 2), so every part sees the
// others only once all of them exist. BaseSettings installs the proxy maps
// and the adapter's converters, once: a second time fails on the first
// converter type already held.

#include "sdk/bridge/api/IConverter.h"
#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/api/IReferenceManager.h"
#include "sdk/bridge/export/ProxyMap.h"

#include <functional>
#include <memory>
#include <span>

namespace Wendal::Cross::Impl {

class CrossContext : public Api::ICrossContext, public std::enable_shared_from_this<CrossContext> {
public:
    using FromRemoteFunction = std::function<Api::FromNativeConvertDic(const std::shared_ptr<Api::ICrossContext>&)>;
    using ToRemoteFunction = std::function<Api::ToNativeConvertDic(const std::shared_ptr<Api::IReferenceManager>&)>;

    // A failure while a part is made or installed ends construction with it.
    static std::shared_ptr<CrossContext> Create(std::shared_ptr<Api::IRemotePlatform> remotePlatform);

    void BaseSettings(std::span<const Export::ProxyMap> baseProxyMap, const FromRemoteFunction& fromRemote,
                      const ToRemoteFunction& toRemote);

    void SetReferenceManager(std::shared_ptr<Api::IReferenceManager> value) override { m_ReferenceManager = std::move(value); }
    std::shared_ptr<Api::IReferenceManager> ReferenceManager() const override { return m_ReferenceManager; }
    void SetRemotePlatform(std::shared_ptr<Api::IRemotePlatform> value) override { m_RemotePlatform = std::move(value); }
    std::shared_ptr<Api::IRemotePlatform> RemotePlatform() const override { return m_RemotePlatform; }
    void SetConverter(std::shared_ptr<Api::IConverter> value) override { m_Converter = std::move(value); }
    std::shared_ptr<Api::IConverter> Converter() const override { return m_Converter; }
    void SetLocalPlatform(std::shared_ptr<Api::ILocalPlatform> value) override { m_LocalPlatform = std::move(value); }
    std::shared_ptr<Api::ILocalPlatform> LocalPlatform() const override { return m_LocalPlatform; }
    void SetStorage(std::shared_ptr<Export::IProxyTypeStorage> value) override { m_Storage = std::move(value); }
    std::shared_ptr<Export::IProxyTypeStorage> Storage() const override { return m_Storage; }

private:
    CrossContext() = default;

    std::shared_ptr<Api::IReferenceManager> m_ReferenceManager;
    std::shared_ptr<Api::IRemotePlatform> m_RemotePlatform;
    std::shared_ptr<Api::IConverter> m_Converter;
    std::shared_ptr<Api::ILocalPlatform> m_LocalPlatform;
    std::shared_ptr<Export::IProxyTypeStorage> m_Storage;
};

} // namespace Wendal::Cross::Impl
