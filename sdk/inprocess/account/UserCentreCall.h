#pragma once
// How the account service talks to the user centre: one request sent on
// every await and its envelope read, the token step of the requests that
// carry the signed-in token, the refresh-and-repeat on code 342 (once per
// call), the conversion of every failure into an account error (reported
// once), and the field forms (RSA, the identity hash). Main thread only.
//
// Continuations hold the awaiter of their own run only: a run that ends or
// whose awaitable is dropped lets go of everything it captured.

#include "sdk/core/Awaiter.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/records/GatewayRequestInfo.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/inprocess/login/LoginFlow.h"
#include "sdk/inprocess/login/LoginUCenterHelper.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

using Login::AwaitablePtr;
using Login::AwaiterPtr;
using Login::Respond;
using UCenterData = Login::LoginUCenterHelper::UCenterData;
using Json = nlohmann::ordered_json;

class UserCentreCall {
public:
    static constexpr int32_t kCodeRefresh = 342;

    // Reads a user-centre answer into the operation's result; throws on a
    // refusal or a body it cannot read.
    template <class R>
    using Reader = std::function<R(const Respond&)>;
    // Reads the "data" of an answer whose code is 0.
    template <class R>
    using DataReader = std::function<R(const UCenterData&)>;

    // The standard reading: a code other than 0 is the user centre's error
    // (after the pending-deletion check of `unregisterKind`, when given).
    template <class R>
    static Reader<R> Standard(DataReader<R> read, std::optional<Services::Types::ImplType> unregisterKind = std::nullopt) {
        return [read = std::move(read), unregisterKind](const Respond& respond) {
            const UCenterData data = UCenterData::Read(respond);
            if (data.code != 0) {
                if (unregisterKind) Login::LoginUCenterHelper::CheckUnregisterUser(respond, *unregisterKind);
                Login::LoginUCenterHelper::ThrowUserCentreError(data.code, data.info, respond);
            }
            return read(data);
        };
    }

    // Each await builds the request (a build that throws fails the run),
    // sends it and reads the answer; errors are not converted.
    template <class R>
    static AwaitablePtr<R> Send(std::shared_ptr<Services::IGatewayService> gateway, std::function<Services::GatewayRequestInfo()> build,
                                Reader<R> read) {
        using Brenn::Base::Api::Awaitable;
        using Brenn::Base::Api::Awaiter;
        return Awaitable::Create<R>(
            [gateway, build, read](AwaiterPtr<R> awaiter) {
                gateway->Distribute(build())->Await(Awaiter::Create<Respond>(
                    [awaiter, read](const Respond& respond) {
                        std::exception_ptr failed;
                        std::optional<R> value;
                        try {
                            value.emplace(read(respond));
                        } catch (...) {
                            failed = std::current_exception();
                        }
                        if (failed) {
                            awaiter->OnError(failed);
                            return;
                        }
                        awaiter->OnSuccess(*value);
                    },
                    [awaiter](std::exception_ptr error) { awaiter->OnError(std::move(error)); }, Awaiter::AwaiterFlags::OneChance));
            },
            Awaitable::AwaitableFlags::TryCaught);
    }

    // A request without the signed-in token: its body is built now.
    static Services::GatewayRequestInfo Request(const char* httpPath, const Json& body);

    // The token step taken now: nullopt when no account user is current.
    static std::optional<std::optional<std::string>> TokenNow();
    // A request whose body starts with "tavren_token" = `token`, the members
    // of `fields()` (called on every await) after it.
    template <class R>
    static AwaitablePtr<R> WithToken(std::shared_ptr<Services::IGatewayService> gateway, const char* httpPath,
                                     std::function<Json()> fields, Reader<R> read) {
        const auto token = TokenNow();
        if (!token) return Failed<R>(NotSignedIn());
        std::optional<std::string> tokenNow = *token;
        return Send<R>(
            std::move(gateway),
            [httpPath, tokenNow, fields] {
                Json body = {{"tavren_token", Login::TextOrNull(tokenNow)}};
                if (fields) {
                    const Json more = fields();
                    for (auto& [name, value] : more.items()) body[name] = value;
                }
                return Request(httpPath, body);
            },
            std::move(read));
    }

    // `op(true)` whose error, when it is the user centre's 342, renews the
    // stored account user and runs `op(false)` (an operation anew, whose own
    // 342 is then an error like any other); a failed renewal ends the run
    // with its own error, unconverted. Every other error is converted.
    template <class R>
    static AwaitablePtr<R> RefreshAndRepeat(std::function<AwaitablePtr<R>(bool)> op, std::shared_ptr<Services::IDeviceService> device,
                                            std::shared_ptr<Services::IGatewayService> gateway) {
        using Brenn::Base::Api::Awaitable;
        using Brenn::Base::Api::Awaiter;
        AwaitablePtr<R> first = op(true);
        return Awaitable::Create<R>(
            [first, op, device, gateway](AwaiterPtr<R> awaiter) {
                first->Await(Awaiter::Create<R>(
                    [awaiter](const R& value) { awaiter->OnSuccess(value); },
                    [awaiter, op, device, gateway](std::exception_ptr error) {
                        if (!IsUserCentreCode(error, kCodeRefresh)) {
                            awaiter->OnError(Convert(error));
                            return;
                        }
                        Login::LoginUCenterHelper::RefreshToken(std::nullopt, device, gateway)
                            ->Await(Awaiter::Create<Brenn::Base::Boxed::CrossVoid>(
                                [awaiter, op](const Brenn::Base::Boxed::CrossVoid&) {
                                    Converted<R>(op(false))->Await(ForwardTo<R>(awaiter));
                                },
                                [awaiter](std::exception_ptr refreshError) { awaiter->OnError(std::move(refreshError)); },
                                Awaiter::AwaiterFlags::OneChance));
                    },
                    Awaiter::AwaiterFlags::OneChance));
            },
            Awaitable::AwaitableFlags::TryCaught);
    }

    // `source` with every error converted (and reported).
    template <class R>
    static AwaitablePtr<R> Converted(AwaitablePtr<R> source) {
        return Login::MapError<R>(std::move(source), [](std::exception_ptr error) { return Convert(error); });
    }

    // Awaits `source`, then the awaitable `next(value)` gives; errors of both pass unchanged.
    template <class U, class T>
    static AwaitablePtr<U> Chain(AwaitablePtr<T> source, std::function<AwaitablePtr<U>(const T&)> next) {
        return Login::Then<U, T>(std::move(source), [next = std::move(next)](const T& value, const AwaiterPtr<U>& awaiter) {
            next(value)->Await(ForwardTo<U>(awaiter));
        });
    }

    template <class R>
    static AwaitablePtr<R> Failed(std::exception_ptr error) {
        return Brenn::Base::Api::Awaitable::Create<R>([error](AwaiterPtr<R> awaiter) { awaiter->OnError(error); },
                                                      Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
    }

    template <class R>
    static AwaiterPtr<R> ForwardTo(const AwaiterPtr<R>& down) {
        return Brenn::Base::Api::Awaiter::Create<R>([down](const R& value) { down->OnSuccess(value); },
                                                    [down](std::exception_ptr error) { down->OnError(std::move(error)); },
                                                    Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance);
    }

    // The account error for any failure, reported once at the log gateway.
    static std::exception_ptr Convert(const std::exception_ptr& error);
    static bool IsUserCentreCode(const std::exception_ptr& error, int32_t code);
    static std::exception_ptr NotSignedIn();

    // The field RSA-encrypted with the user centre's key; a text that cannot
    // be encrypted (absent, too long for the key) throws the account error
    // 902020, so the request is never sent with an empty field.
    static std::string Sealed(const std::optional<std::string>& text);
    // The MD5 of a password; an absent one is System::ArgumentNullException.
    static std::string Hashed(const std::optional<std::string>& text);
    // "id_card_hash" of a name and an identity-card number; a number shorter
    // than 8 UTF-16 units, or none, is System::ArgumentException.
    static std::string IdentityHash(const std::optional<std::string>& name, const std::optional<std::string>& idCard);

    // Members of "data": a text (nullopt when missing or not a text) and a
    // boolean (a missing or unreadable member throws).
    static std::optional<std::string> Text(const UCenterData& data, const char* member);
    static bool Bool(const UCenterData& data, const char* member);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
