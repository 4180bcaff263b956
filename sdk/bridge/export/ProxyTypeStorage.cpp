/*
 * Keeps one entry per interface and makes proxy instances or closed proxy types from it. Put
 * stores the key exactly as given, while lookups reduce a generic type to its definition, so a
 * generic interface is found only if it was registered by its definition. Get and GetType then
 * close the class over the arguments of the requested type.
 */
#include "sdk/bridge/export/ProxyTypeStorage.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/export/ProxyTypeStorageExtension.h"

namespace Wendal::Cross::Export {

void ProxyTypeStorage::Put(Type iType, Type cType, std::shared_ptr<const MethodAliasDict> methodAliasDict) {
    // A generic proxy class is closed over the arguments the factory is given.
    ProxyTypeData::GetterFunction getter = [cType](std::span<const Type> typeArguments) {
        Type made = cType->IsGenericTypeDefinition() ? cType->MakeGenericType(typeArguments) : cType;
        return made->Construct({});
    };
    // A replaced entry stays valid for callers that still hold its shared_ptr.
    _dict.insert_or_assign(iType, std::make_shared<const ProxyTypeData>(std::move(getter), iType, cType,
                                                                        std::move(methodAliasDict)));
}

std::shared_ptr<const ProxyTypeData> ProxyTypeStorage::GetProxyTypeData(Type type) const {
    // All closed forms share one entry: IAwaitable<bool> and IAwaitable<int> both look up the
    // definition of IAwaitable.
    if (type->IsGenericType()) type = type->GetGenericTypeDefinition();
    auto found = _dict.find(type);
    return found == _dict.end() ? nullptr : found->second;
}

Boxed ProxyTypeStorage::Get(Type type) const {
    std::shared_ptr<const ProxyTypeData> data = GetProxyTypeData(type);
    if (!data) throw System::KeyNotFoundException("The given key '" + type->FullName() + "' was not present in the dictionary.");
    if (type->IsGenericType()) return data->Getter(type->GetGenericArguments());
    return data->Getter({});
}

std::function<void()> ProxyTypeStorage::OnProvide(const std::shared_ptr<Api::ICrossContext>& context) {
    // shared_from_this throws std::bad_weak_ptr unless a shared_ptr already owns this storage.
    context->SetStorage(shared_from_this());
    // The storage depends on no other part, so its second step is empty.
    return [] {};
}

Type ProxyTypeStorageExtension::GetType(const std::shared_ptr<IProxyTypeStorage>& proxyTypeStorage, Type type) {
    if (!proxyTypeStorage) throw System::InvalidOperationException("proxyTypeStorage != null");
    std::shared_ptr<const ProxyTypeData> data = proxyTypeStorage->GetProxyTypeData(type);
    if (!data) return nullptr;
    if (!type->IsGenericType()) return data->ClassType;
    return data->ClassType->MakeGenericType(type->GetGenericArguments());
}

} // namespace Wendal::Cross::Export
