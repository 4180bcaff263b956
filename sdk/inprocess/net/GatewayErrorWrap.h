#pragma once
// The gateway's one rule for failures passed on: a GatewayError goes on
// unchanged, anything else becomes GatewayUnknowError (2199999) with the
// cause's codes as sub-codes.

#include "sdk/core/errors/GatewayError.h"

#include <exception>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

inline std::exception_ptr AsGatewayError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Sverror::GatewayError&) {
        return error;
    } catch (...) {
        return std::make_exception_ptr(Sverror::GatewayError::GatewayUnknowError(error));
    }
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
