#pragma once
// Builds a bridge around a remote platform: a new context with its parts,
// optionally a preset program object at id -1, and the platform linked to
// the context's dispatcher so native calls reach it.

#include "sdk/bridge/api/IReferenceManager.h"
#include "sdk/bridge/api/IRemotePlatform.h"
#include "sdk/bridge/export/ICrossFacade.h"

#include <functional>
#include <memory>
#include <optional>

namespace Wendal::Cross::Export {

class CrossFacadeFactory {
public:
    CrossFacadeFactory();

    std::shared_ptr<ICrossFacade> Create(std::shared_ptr<Api::IRemotePlatform> remotePlatform);
    std::shared_ptr<ICrossFacade> Create(std::shared_ptr<Api::IRemotePlatform> remotePlatform,
                                         Api::TypedObject presetObject);

    // The facade: forwards to its context.
    class DelegateCrossFacade : public ICrossFacade {
    public:
        using BaseSetFunction = std::function<void(std::span<const ProxyMap>, const Impl::CrossContext::FromRemoteFunction&,
                                                   const Impl::CrossContext::ToRemoteFunction&)>;
        using GetRemoteFunction = std::function<Boxed(Type)>;

        DelegateCrossFacade(BaseSetFunction baseSet, GetRemoteFunction getRemote)
            : _baseSet(std::move(baseSet)), _getRemote(std::move(getRemote)) {}

        void BaseSettings(std::span<const ProxyMap> proxyTypes, const Impl::CrossContext::FromRemoteFunction& fromRemote,
                          const Impl::CrossContext::ToRemoteFunction& toRemote) override {
            _baseSet(proxyTypes, fromRemote, toRemote);
        }
        Boxed GetRemotePresetObject(Type type) override { return _getRemote(type); }
        using ICrossFacade::GetRemotePresetObject;

    private:
        BaseSetFunction _baseSet;
        GetRemoteFunction _getRemote;
    };

private:
    std::shared_ptr<ICrossFacade> CreateCore(std::shared_ptr<Api::IRemotePlatform> remotePlatform,
                                             std::optional<Api::TypedObject> presetObject);

    std::function<std::shared_ptr<ICrossFacade>(std::shared_ptr<Api::IRemotePlatform>, Api::TypedObject)> _createAction1;
    std::function<std::shared_ptr<ICrossFacade>(std::shared_ptr<Api::IRemotePlatform>)> _createAction2;
};

} // namespace Wendal::Cross::Export
