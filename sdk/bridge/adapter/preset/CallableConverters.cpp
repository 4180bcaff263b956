/*
 * Builds the two converter tables that carry callables across the bridge. Going to native, a
 * callback is wrapped, registered and replaced by the JSON of its reference id. Coming back, the
 * text is decoded into a proxy object, which is given the bridge context and then asked for its
 * callable. Both directions choose the wrapper or proxy class at run time from the number of
 * generic arguments, using tables of definitions indexed by that number. The entries hold the
 * registry and the context weakly and throw once these are gone.
 */
#include "sdk/bridge/adapter/preset/CallableConverters.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/bean/RefObject.h"
#include "sdk/bridge/impl/DefaultConverter.h"
#include "sdk/bridge/types/BridgeTypes.h"

#include <utility>

namespace Brenn::Adapter::Preset {

namespace {

using Wendal::Cross::Api::Boxed;
using Wendal::Cross::Api::DefinitionOf;
using Wendal::Cross::Api::Type;
using Wendal::Cross::Api::TypeOf;

// The table key for callbacks of N arguments. With arguments it is the generic definition shared
// by all closed types of that arity, so one entry stands for all of them; without arguments there
// is no definition, and the type itself is the key.
template <size_t N>
Type ActionKey() {
    if constexpr (N == 0) {
        return TypeOf<System::Action<>>();
    } else {
        return DefinitionOf<Definitions::Action<N>>();
    }
}

// The wrapper class of a callback type: EngineAction`n closed over its arguments.
Type EngineActionClass(Type callbackType) {
    // Slot 0 is null, so the callback type must have 1 to 4 arguments; CallableToNative handles
    // the case without arguments before it gets here. A callback of two arguments takes slot 2,
    // EngineAction`2, closed over the same two types.
    static const Type s_Definitions[] = {nullptr, DefinitionOf<Definitions::EngineAction<1>>(),
                                         DefinitionOf<Definitions::EngineAction<2>>(),
                                         DefinitionOf<Definitions::EngineAction<3>>(),
                                         DefinitionOf<Definitions::EngineAction<4>>()};
    return s_Definitions[callbackType->GetGenericArguments().size()]->MakeGenericType(callbackType->GetGenericArguments());
}

// The program-side callable of a native reference decoded into `proxyClass`.
template <class Proxy, Boxed (Proxy::*Get)()>
Boxed FromProxy(const std::weak_ptr<Wendal::Cross::Api::ICrossContext>& weak, Type type, Type proxyClass,
                const std::string& text) {
    Boxed decoded = Wendal::Cross::Impl::DecodeReceived(text, proxyClass);
    // A null answer is an error here and does not become an empty callable; the message keeps the
    // expected type and the raw text.
    if (decoded.IsNull()) {
        throw System::InvalidOperationException("[WENDAL.CROSS]proxyInstance == null!(type:" + type->FullName() +
                                                ", retStr:" + text + ")");
    }
    // Two views of the same proxy object: one to receive the context, the other to produce the
    // callable.
    auto remote = decoded.As<std::shared_ptr<Wendal::Cross::Api::IRemoteProxy>>();
    auto callable = decoded.As<std::shared_ptr<Proxy>>();
    std::shared_ptr<Wendal::Cross::Api::ICrossContext> context = weak.lock();
    if (!context) throw System::InvalidOperationException("[WENDAL.CROSS]the bridge context is gone");
    // The context is set before the callable is fetched, so the program does not get a callable
    // whose proxy lacks one.
    remote->SetCrossContext(std::move(context));
    return ((*callable).*Get)();
}

// Picks the proxy class for a callback without a result. The early return keeps the null slot 0 of
// the definitions from being used.
Type ClosedProxyClass(Type type, const Type* definitions) {
    auto arguments = type->GetGenericArguments();
    if (arguments.empty()) return TypeOf<std::shared_ptr<ProxyAction<>>>();
    return definitions[arguments.size()]->MakeGenericType(arguments);
}

} // namespace

Wendal::Cross::Api::ToNativeConvertDic CallableToNative(
    const std::shared_ptr<Wendal::Cross::Api::IReferenceManager>& referenceManager) {
    // A weak reference, so the converter entries do not keep the registry alive.
    std::weak_ptr<Wendal::Cross::Api::IReferenceManager> weak = referenceManager;
    // One converter serves all five keys because it reads the argument count from the type it is
    // given.
    Wendal::Cross::Api::ToNativeConvert wrap = [weak](Type type, const Boxed& value) {
        std::shared_ptr<Wendal::Cross::Api::IReferenceManager> registry = weak.lock();
        if (!registry) throw System::InvalidOperationException("[WENDAL.CROSS]the reference registry is gone");
        int64_t id;
        if (type->GetGenericArguments().empty()) {
            // Stored as a pointer to the interface, to match the type it is registered under.
            auto wrapper = std::make_shared<EngineAction<>>(value.As<System::Action<>>());
            id = registry->Ref(TypeOf<std::shared_ptr<IEngineAction<>>>(),
                               Boxed::Of<std::shared_ptr<IEngineAction<>>>(std::move(wrapper)));
        } else {
            Type wrapperClass = EngineActionClass(type);
            // A span over the single callback, which the wrapper's Construct reads as its first
            // argument.
            Boxed wrapper = wrapperClass->Construct({&value, 1});
            id = registry->Ref(wrapperClass, std::move(wrapper));
        }
        return Wendal::Cross::Bean::RefObject::Engine(id).ToJson();
    };
    return {{ActionKey<0>(), wrap}, {ActionKey<1>(), wrap}, {ActionKey<2>(), wrap}, {ActionKey<3>(), wrap},
            {ActionKey<4>(), wrap}};
}

Wendal::Cross::Api::FromNativeConvertDic CallableFromNative(const std::weak_ptr<Wendal::Cross::Api::ICrossContext>& context) {
    static const Type s_ActionDefinitions[] = {nullptr, DefinitionOf<Definitions::ProxyAction<1>>(),
                                               DefinitionOf<Definitions::ProxyAction<2>>(),
                                               DefinitionOf<Definitions::ProxyAction<3>>(),
                                               DefinitionOf<Definitions::ProxyAction<4>>()};
    // The index counts the result too: a callable with two arguments and a result has three
    // generic arguments and takes ProxyFunc`3. Slot 0 stays null, since the result alone already
    // makes one.
    static const Type s_FuncDefinitions[] = {nullptr,
                                             DefinitionOf<Definitions::ProxyFunc<1>>(),
                                             DefinitionOf<Definitions::ProxyFunc<2>>(),
                                             DefinitionOf<Definitions::ProxyFunc<3>>(),
                                             DefinitionOf<Definitions::ProxyFunc<4>>(),
                                             DefinitionOf<Definitions::ProxyFunc<5>>()};
    Wendal::Cross::Api::FromNativeConvert action = [context](Type type, const std::string& text) {
        return FromProxy<IProxyAction, &IProxyAction::GetAction>(context, type, ClosedProxyClass(type, s_ActionDefinitions),
                                                                 text);
    };
    Wendal::Cross::Api::FromNativeConvert func = [context](Type type, const std::string& text) {
        return FromProxy<IProxyFunc, &IProxyFunc::GetFunc>(context, type,
                                                           s_FuncDefinitions[type->GetGenericArguments().size()]->MakeGenericType(
                                                               type->GetGenericArguments()),
                                                           text);
    };
    // Action keys run from 0 to 4 and Func keys from 1 to 5; both ranges cover calls with 0 to 4
    // arguments.
    return {
        {ActionKey<0>(), action},
        {ActionKey<1>(), action},
        {ActionKey<2>(), action},
        {ActionKey<3>(), action},
        {ActionKey<4>(), action},
        {DefinitionOf<Definitions::Func<1>>(), func},
        {DefinitionOf<Definitions::Func<2>>(), func},
        {DefinitionOf<Definitions::Func<3>>(), func},
        {DefinitionOf<Definitions::Func<4>>(), func},
        {DefinitionOf<Definitions::Func<5>>(), func},
    };
}

} // namespace Brenn::Adapter::Preset
