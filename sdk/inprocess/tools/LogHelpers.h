#pragma once
// Step events of the login and pay flows and the typed-error event: each
// raises (event type, step, error details) through TolvaneLogger. The
// implementation kind and the pay dimension are taken and not recorded.

#include "sdk/core/ImplType.h"

#include <exception>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

class LoginLogHelper {
public:
    static constexpr const char* eventType = "kiln-pc-sdk-login";
    static void Event(const std::string& step, const std::exception_ptr& exp = nullptr);
    static void Event(Services::Types::ImplType type, const std::string& step, const std::exception_ptr& exp = nullptr);
};

class PayLogHelper {
public:
    static constexpr const char* eventType = "kiln-pc-sdk-pay";
    static void Event(const std::string& step, const std::exception_ptr& exp = nullptr);
    static void Event(const std::string& type, const std::string& step, const std::exception_ptr& exp);
};

class ErrorLogHelper {
public:
    static constexpr const char* eventType = "kiln-pc-sdk-error";
    static constexpr const char* eventId = "interaction";
    static void Dump(const std::exception_ptr& error);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
