/*
 * Builds a bridge context and its parts in two phases, then feeds the adapter's proxy maps and
 * converters into them. The context owns the parts; BaseSettings relies on Create having installed
 * the storage, the reference manager and the converter.
 */
#include "sdk/bridge/impl/CrossContext.h"

#include "sdk/bridge/api/IAttachCrossContext.h"
#include "sdk/bridge/export/ProxyTypeStorage.h"
#include "sdk/bridge/impl/DefaultConverter.h"
#include "sdk/bridge/impl/DefaultLocalPlatform.h"
#include "sdk/bridge/impl/DefaultReferenceManager.h"

#include <vector>

namespace Wendal::Cross::Impl {

namespace {

using PartFactory = std::shared_ptr<Api::IAttachCrossContext> (*)();

template <class Part>
std::shared_ptr<Api::IAttachCrossContext> Make() {
    return std::make_shared<Part>();
}

// Every part of the bridge library, in its declaration order.
constexpr PartFactory Parts[] = {&Make<DefaultConverter>, &Make<DefaultLocalPlatform>, &Make<DefaultReferenceManager>,
                                 &Make<Export::ProxyTypeStorage>};

} // namespace

std::shared_ptr<CrossContext> CrossContext::Create(std::shared_ptr<Api::IRemotePlatform> remotePlatform) {
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<CrossContext> context(new CrossContext());
    context->SetRemotePlatform(std::move(remotePlatform));
    std::vector<std::function<void()>> completions;
    // The pointer make() returns is dropped at the end of this statement. The converter and the
    // dispatcher survive because OnProvide stores them in the context, and their completions rely
    // on that, since they capture a bare this.
    for (PartFactory make : Parts) completions.push_back(make()->OnProvide(context));
    for (const auto& completion : completions) completion();
    return context;
}

void CrossContext::BaseSettings(std::span<const Export::ProxyMap> baseProxyMap, const FromRemoteFunction& fromRemote,
                                const ToRemoteFunction& toRemote) {
    for (const Export::ProxyMap& map : baseProxyMap) m_Storage->Put(map.ApiType, map.ImplType, map.MethodsDic);
    std::shared_ptr<Api::ICrossContext> self = shared_from_this();
    // An empty function gives an empty table, which adds nothing to the converter.
    Api::FromNativeConvertDic from = fromRemote ? fromRemote(self) : Api::FromNativeConvertDic{};
    Api::ToNativeConvertDic to = toRemote ? toRemote(m_ReferenceManager) : Api::ToNativeConvertDic{};
    m_Converter->SetTypeConvert(from, to);
}

} // namespace Wendal::Cross::Impl
