/*
 * Assembles a bridge context around a remote platform and returns a facade over it. Both Create
 * overloads go through a stored function into CreateCore, where an empty optional stands for a
 * missing preset. The facade reaches the context only through two closures.
 */
#include "sdk/bridge/export/CrossFacadeFactory.h"

#include "sdk/bridge/api/IConverter.h"

namespace Wendal::Cross::Export {

CrossFacadeFactory::CrossFacadeFactory()
    : _createAction1([this](std::shared_ptr<Api::IRemotePlatform> remote, Api::TypedObject preset) {
          return CreateCore(std::move(remote), std::move(preset));
      }),
      _createAction2([this](std::shared_ptr<Api::IRemotePlatform> remote) { return CreateCore(std::move(remote), std::nullopt); }) {}

std::shared_ptr<ICrossFacade> CrossFacadeFactory::Create(std::shared_ptr<Api::IRemotePlatform> remotePlatform) {
    return _createAction2(std::move(remotePlatform));
}

std::shared_ptr<ICrossFacade> CrossFacadeFactory::Create(std::shared_ptr<Api::IRemotePlatform> remotePlatform,
                                                         Api::TypedObject presetObject) {
    return _createAction1(std::move(remotePlatform), std::move(presetObject));
}

std::shared_ptr<ICrossFacade> CrossFacadeFactory::CreateCore(std::shared_ptr<Api::IRemotePlatform> remotePlatform,
                                                             std::optional<Api::TypedObject> presetObject) {
    // Passed as a copy, because the pointer is needed again below to link the platform back to the
    // context.
    std::shared_ptr<Impl::CrossContext> context = Impl::CrossContext::Create(remotePlatform);
    // Goes in before the platform is linked, so that even the first native call can find the
    // preset.
    if (presetObject) context->ReferenceManager()->PutPresetObject(std::move(*presetObject));
    remotePlatform->SetLocalPlatform(context->LocalPlatform());
    // Each closure holds the context by shared_ptr, so the context lives at least as long as the
    // facade.
    return std::make_shared<DelegateCrossFacade>(
        [context](std::span<const ProxyMap> proxyTypes, const Impl::CrossContext::FromRemoteFunction& fromRemote,
                  const Impl::CrossContext::ToRemoteFunction& toRemote) {
            context->BaseSettings(proxyTypes, fromRemote, toRemote);
        },
        [context](Type type) { return context->Converter()->GetRemotePresetObject(type); });
}

} // namespace Wendal::Cross::Export
