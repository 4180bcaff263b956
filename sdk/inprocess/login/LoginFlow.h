#pragma once
// Small pieces every sign-in flow shares: chaining one awaitable onto
// another (an exception of the next step reaches the awaiter), a
// user-centre request through the gateway, and the reading of its body.

#include "kiln/base/Json.h"
#include "kiln/base/JsonOrderedParse.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/IAwaitable.h"
#include "sdk/core/records/GatewayRequestInfo.h"
#include "sdk/core/records/GatewayRespondInfo.h"
#include "sdk/core/services/IGatewayService.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

template <class T>
using AwaitablePtr = std::shared_ptr<Brenn::Base::Api::IAwaitable<T>>;
template <class T>
using AwaiterPtr = std::shared_ptr<Brenn::Base::Api::IAwaiter<T>>;
using Respond = std::optional<Services::GatewayRespondInfo>;

// Awaits `source` each time the result is awaited; its value goes to `next`,
// its error (and whatever `next` throws) to the awaiter.
template <class U, class T>
AwaitablePtr<U> Then(AwaitablePtr<T> source, std::function<void(const T&, const AwaiterPtr<U>&)> next) {
    using Brenn::Base::Api::Awaitable;
    using Brenn::Base::Api::Awaiter;
    return Awaitable::Create<U>(
        [source, next](AwaiterPtr<U> awaiter) {
            source->Await(Awaiter::Create<T>(
                [awaiter, next](const T& value) {
                    std::exception_ptr failed;
                    try {
                        next(value, awaiter);
                    } catch (...) {
                        failed = std::current_exception();
                    }
                    if (failed) awaiter->OnError(failed);
                },
                [awaiter](std::exception_ptr error) { awaiter->OnError(std::move(error)); },
                Awaiter::AwaiterFlags::OneChance));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// Maps an error of `source` before it reaches the awaiter.
template <class T>
AwaitablePtr<T> MapError(AwaitablePtr<T> source, std::function<std::exception_ptr(std::exception_ptr)> map) {
    using Brenn::Base::Api::Awaitable;
    using Brenn::Base::Api::Awaiter;
    return Awaitable::Create<T>(
        [source, map](AwaiterPtr<T> awaiter) {
            source->Await(Awaiter::Create<T>([awaiter](const T& value) { awaiter->OnSuccess(value); },
                                             [awaiter, map](std::exception_ptr error) { awaiter->OnError(map(error)); },
                                             Awaiter::AwaiterFlags::OneChance));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// A user-centre request: the service and HTTP paths and the JSON body.
inline Services::GatewayRequestInfo UserCentreRequest(const std::string& servicePath, const std::string& httpPath,
                                                      const nlohmann::ordered_json& body) {
    Services::GatewayRequestInfo request;
    request.ServicePath = servicePath;
    request.HttpPath = httpPath;
    request.Body = body.dump();
    return request;
}

// A text member, JSON null when absent.
inline nlohmann::ordered_json TextOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// The body read as T; a body that is missing or not of T's form throws.
template <class T>
T ReadBody(const Respond& respond) {
    return System::Json::FromJson<T>(System::Json::ParseOrdered(respond && respond->Body ? *respond->Body : std::string()));
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
