/*
 * Carries async calls across type erasure in both directions. A named operation with boxed
 * arguments becomes a typed call through the MethodOf tables; a typed call on one of the Erased
 * classes becomes an operation name and boxed arguments for a receiver. Each interface trait puts
 * both halves into one Parts, the table as Methods and the Erased class as Implement. The names
 * passed to Receive are the same as those in the tables, so a change to one needs the same change
 * in the other.
 */
#pragma once
// Descriptors of the SDK's async interfaces and of their native proxies.
//
// IAwaitable<T> ("Brenn.Base.Api.IAwaitable`1[T]"): Await; native "await".
// IAwaiter<T>: OnSuccess, OnError, OnSubscribe; native "onSuccess",
// "onError", "onSubscribe". IDisposable: Cancel, IsCanceled; native "cancel",
// "isCanceled". Describing an interface describes its proxy class closed over
// the same T (GenClass_IAwaitable_1<T>, GenClass_IAwaiter_1<T>), which the
// proxy-type storage then finds. Awaiters and handles can also be made from
// erased parts (what the native side hands to a program awaitable), and so
// can awaitables (a test's stand-in for an operation).

#include "sdk/bridge/gen/GenClass_IAwaitable_1.h"
#include "sdk/bridge/gen/GenClass_IAwaiter_1.h"
#include "sdk/bridge/gen/GenClass_IDisposable.h"
#include "sdk/bridge/impl/ProxyClassType.h"
#include "sdk/bridge/types/MethodOf.h"
#include "sdk/bridge/types/TypeOf.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"
#include "sdk/core/IDisposable.h"

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Wendal::Cross::Api {

namespace Definitions {
// These structs are tags: they hold no state and are passed as type arguments to DefinitionOf.
// Name also serves as the prefix of every closed name, and the digit after the backtick is the
// number of type arguments.
struct IAwaitable {
    static constexpr const char* Name = "Brenn.Base.Api.IAwaitable`1";
    static std::vector<std::pair<std::string, std::string>> NativeAliases() { return {{"await", "Await"}}; }
};
struct IAwaiter {
    static constexpr const char* Name = "Brenn.Base.Api.IAwaiter`1";
    static std::vector<std::pair<std::string, std::string>> NativeAliases() {
        return {{"onSuccess", "OnSuccess"}, {"onError", "OnError"}, {"onSubscribe", "OnSubscribe"}};
    }
};
struct GenClassIAwaitable {
    static constexpr const char* Name = "BrennSDK.Runtime.Adapter.Gen.GenClass_IAwaitable_1`1";
};
struct GenClassIAwaiter {
    static constexpr const char* Name = "BrennSDK.Runtime.Adapter.Gen.GenClass_IAwaiter_1`1";
};
} // namespace Definitions

// An awaiter whose every call goes to an erased receiver.
template <class T>
class ErasedAwaiter : public Brenn::Base::Api::IAwaiter<T> {
public:
    // The receiver must not be null, since each call dereferences it without a check. It is
    // shared, so it lives at least as long as this awaiter.
    explicit ErasedAwaiter(std::shared_ptr<IErasedReceiver> receiver) : m_Receiver(std::move(receiver)) {}

    void OnSuccess(const T& t) override {
        // Boxed::Of takes its parameter by value, so the box holds a copy of t and stays valid
        // after the caller's object is gone. A T that is a null pointer or empty optional arrives
        // as a typed null.
        std::array<Boxed, 1> arguments = {Boxed::Of<T>(t)};
        m_Receiver->Receive("OnSuccess", arguments);
    }
    void OnError(std::exception_ptr e) override {
        // A null exception_ptr compares equal to nullptr, so it is boxed as a typed null: the
        // receiver sees IsNull() but can still tell the type.
        std::array<Boxed, 1> arguments = {Boxed::Of<std::exception_ptr>(std::move(e))};
        m_Receiver->Receive("OnError", arguments);
    }
    void OnSubscribe(std::shared_ptr<Brenn::Base::Api::IDisposable> disposable) override {
        std::array<Boxed, 1> arguments = {Boxed::Of<std::shared_ptr<Brenn::Base::Api::IDisposable>>(std::move(disposable))};
        m_Receiver->Receive("OnSubscribe", arguments);
    }

private:
    std::shared_ptr<IErasedReceiver> m_Receiver;
};

// An awaitable whose every await goes to an erased receiver.
template <class T>
class ErasedAwaitable : public Brenn::Base::Api::IAwaitable<T> {
public:
    explicit ErasedAwaitable(std::shared_ptr<IErasedReceiver> receiver) : m_Receiver(std::move(receiver)) {}

    void Await(std::shared_ptr<Brenn::Base::Api::IAwaiter<T>> awaiter) override {
        std::array<Boxed, 1> arguments = {Boxed::Of<std::shared_ptr<Brenn::Base::Api::IAwaiter<T>>>(std::move(awaiter))};
        // The box Receive returns is dropped because Await returns void; the outcome is reported
        // through the awaiter's own callbacks.
        m_Receiver->Receive("Await", arguments);
    }

private:
    std::shared_ptr<IErasedReceiver> m_Receiver;
};

class ErasedDisposable : public Brenn::Base::Api::IDisposable {
public:
    explicit ErasedDisposable(std::shared_ptr<IErasedReceiver> receiver) : m_Receiver(std::move(receiver)) {}

    void Cancel() override { m_Receiver->Receive("Cancel", {}); }
    // The receiver has to answer with something readable as bool. A non-null box of a type that
    // does not cast to bool makes As throw InvalidCastException out of IsCanceled.
    bool IsCanceled() override { return m_Receiver->Receive("IsCanceled", {}).As<bool>(); }

private:
    std::shared_ptr<IErasedReceiver> m_Receiver;
};

namespace Detail {

// Names nest with their arguments: definition "D`1" over a type named "A`1[B]" gives
// "D`1[A`1[B]]". The argument must not be null.
inline std::string OneArgumentName(const char* definition, Type argument) {
    return std::string(definition) + "[" + argument->FullName() + "]";
}

} // namespace Detail

namespace Detail {

// A proxy class closed over one argument, registered with its definition.
template <class Proxy, class Interface, class Definition, class T>
TypeDescriptor::Parts OneArgumentProxyParts() {
    auto parts = Impl::ProxyClassParts<Proxy, Interface>(OneArgumentName(Definition::Name, TypeOf<T>()));
    // Definition makes the TypeDescriptor constructor register the closed type, and Arguments is
    // what MakeGenericType compares. Both must be in place before the descriptor is built from
    // these parts, or the lookup by T will not find it.
    parts.Definition = DefinitionOf<Definition>();
    parts.Arguments = {TypeOf<T>()};
    return parts;
}

} // namespace Detail

template <class T>
struct TypeTraits<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IAwaitable_1<T>>> {
    static TypeDescriptor::Parts Describe() {
        return Detail::OneArgumentProxyParts<BrennSDK::Runtime::Adapter::Gen::GenClass_IAwaitable_1<T>,
                                             Brenn::Base::Api::IAwaitable<T>, Definitions::GenClassIAwaitable, T>();
    }
};

template <class T>
struct TypeTraits<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IAwaiter_1<T>>> {
    static TypeDescriptor::Parts Describe() {
        return Detail::OneArgumentProxyParts<BrennSDK::Runtime::Adapter::Gen::GenClass_IAwaiter_1<T>,
                                             Brenn::Base::Api::IAwaiter<T>, Definitions::GenClassIAwaiter, T>();
    }
};

// The proxy has no type argument, so its full name is given directly and no definition or argument
// list is added here.
template <>
struct TypeTraits<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IDisposable>> {
    static TypeDescriptor::Parts Describe() {
        return Impl::ProxyClassParts<BrennSDK::Runtime::Adapter::Gen::GenClass_IDisposable, Brenn::Base::Api::IDisposable>(
            "BrennSDK.Runtime.Adapter.Gen.GenClass_IDisposable");
    }
};

template <class T>
struct TypeTraits<std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>> {
    static TypeDescriptor::Parts Describe() {
        TypeDescriptor::Parts parts;
        parts.Name = Detail::OneArgumentName(Definitions::IAwaitable::Name, TypeOf<T>());
        parts.TypeFlags = TypeDescriptor::Interface;
        parts.Definition = DefinitionOf<Definitions::IAwaitable>();
        parts.Arguments = {TypeOf<T>()};
        // A lambda without captures converts to the plain function pointer that Methods requires.
        // It runs on the first call of TypeDescriptor::Methods(), so describing the awaitable does
        // not yet describe its parameter type, IAwaiter<T>.
        parts.Methods = [] { return std::vector<MethodInfo>{MethodOf<&Brenn::Base::Api::IAwaitable<T>::Await>("Await")}; };
        parts.NativeAliases = &Definitions::IAwaitable::NativeAliases;
        // std::any matches on the exact stored type, so the new object is converted to the
        // interface pointer before boxing.
        parts.Implement = [](std::shared_ptr<IErasedReceiver> receiver) {
            return Boxed::Of<std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>>(
                std::make_shared<ErasedAwaitable<T>>(std::move(receiver)));
        };
        // Called for its side effect; the result is not needed. Describing the proxy registers it
        // with the GenClassIAwaitable definition, so closing that definition over T succeeds
        // afterwards. Without this line the lookup would throw InvalidOperationException until
        // some other code described the same proxy. It runs before this interface's own descriptor
        // is constructed.
        TypeOf<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IAwaitable_1<T>>>();
        return parts;
    }
};

template <class T>
struct TypeTraits<std::shared_ptr<Brenn::Base::Api::IAwaiter<T>>> {
    static TypeDescriptor::Parts Describe() {
        using Awaiter = Brenn::Base::Api::IAwaiter<T>;
        TypeDescriptor::Parts parts;
        parts.Name = Detail::OneArgumentName(Definitions::IAwaiter::Name, TypeOf<T>());
        parts.TypeFlags = TypeDescriptor::Interface;
        parts.Definition = DefinitionOf<Definitions::IAwaiter>();
        parts.Arguments = {TypeOf<T>()};
        // Deferred like the awaitable's table: T, std::exception_ptr and IDisposable are looked up
        // as parameter types when the table is first read.
        parts.Methods = [] {
            return std::vector<MethodInfo>{MethodOf<&Awaiter::OnSuccess>("OnSuccess"), MethodOf<&Awaiter::OnError>("OnError"),
                                           MethodOf<&Awaiter::OnSubscribe>("OnSubscribe")};
        };
        // The second name of each alias pair must be spelled exactly like a MethodInfo name above,
        // because operations are found by name.
        parts.NativeAliases = &Definitions::IAwaiter::NativeAliases;
        parts.Implement = [](std::shared_ptr<IErasedReceiver> receiver) {
            return Boxed::Of<std::shared_ptr<Awaiter>>(std::make_shared<ErasedAwaiter<T>>(std::move(receiver)));
        };
        // Registers the awaiter proxy for T in the same way, under the GenClassIAwaiter
        // definition.
        TypeOf<std::shared_ptr<BrennSDK::Runtime::Adapter::Gen::GenClass_IAwaiter_1<T>>>();
        return parts;
    }
};

// A full specialization is not a template, so Describe can have a single definition in a source
// file. This declaration must be visible before the first TypeOf of the type, or the primary
// template would be chosen.
template <>
struct TypeTraits<std::shared_ptr<Brenn::Base::Api::IDisposable>> {
    static TypeDescriptor::Parts Describe();
};

} // namespace Wendal::Cross::Api
