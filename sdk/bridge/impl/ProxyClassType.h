#pragma once
// The descriptor parts of a proxy class C, a BaseNativeProxy that implements
// the interfaces I...: decoded from a native reference, constructed empty
// (the storage's factory), cast to each interface, to IRemoteProxy and to
// the proxy base.

#include "sdk/bridge/impl/BaseNativeProxy.h"
#include "sdk/bridge/types/TypeOf.h"

#include <memory>
#include <string>
#include <vector>

namespace Wendal::Cross::Impl {

namespace Detail {

template <class C, class To>
Api::BaseCast CastOf() {
    return Api::BaseCast{Api::TypeOf<std::shared_ptr<To>>(), [](const Api::Boxed& value) {
                             return Api::Boxed::Of<std::shared_ptr<To>>(value.As<std::shared_ptr<C>>());
                         }};
}

template <class C, class... I>
std::vector<Api::BaseCast> ProxyBases() {
    std::vector<Api::BaseCast> bases = {CastOf<C, I>()..., CastOf<C, Api::IRemoteProxy>(), CastOf<C, BaseNativeProxy>()};
    if constexpr (std::is_base_of_v<Quillon::BrennSDK::Services::IServiceObject, C>) {
        bases.push_back(CastOf<C, Quillon::BrennSDK::Services::IServiceObject>());
    }
    return bases;
}

} // namespace Detail

template <class C, class... I>
Api::TypeDescriptor::Parts ProxyClassParts(std::string name) {
    Api::TypeDescriptor::Parts parts;
    parts.Name = std::move(name);
    parts.FromJson = [](const nlohmann::ordered_json& json) {
        if (json.is_null()) return Api::Boxed::Null(Api::TypeOf<std::shared_ptr<C>>());
        auto proxy = std::make_shared<C>();
        BaseNativeProxy::ReadReference(*proxy, json, Api::TypeOf<std::shared_ptr<C>>()->FullName());
        return Api::Boxed::Of<std::shared_ptr<C>>(std::move(proxy));
    };
    parts.Construct = [](std::span<const Api::Boxed>) { return Api::Boxed::Of<std::shared_ptr<C>>(std::make_shared<C>()); };
    parts.Bases = &Detail::ProxyBases<C, I...>;
    return parts;
}

} // namespace Wendal::Cross::Impl

// Proxy classes are known to the converter through their own descriptor.
template <>
struct Wendal::Cross::Api::TypeTraits<std::shared_ptr<Wendal::Cross::Api::IRemoteProxy>> {
    static TypeDescriptor::Parts Describe() { return InterfaceParts("Wendal.Cross.Api.IRemoteProxy"); }
};

template <>
struct Wendal::Cross::Api::TypeTraits<std::shared_ptr<Wendal::Cross::Impl::BaseNativeProxy>> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        parts.Name = "Wendal.Cross.Impl.BaseNativeProxy";
        return parts;
    }
};
