/*
 * Builds the translation error around a caught exception; the fixed text is assigned after
 * construction and so replaces any message set there.
 */
#include "sdk/core/errors/TranslateError.h"

#include "sdk/core/ErrorCodes.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

namespace {

constexpr const char* ErrorText = "翻译出错";

} // namespace

TranslateError TranslateError::Error(const std::exception_ptr& exp) {
    TranslateError error(main::business::translate::translate_error, exp);
    error.Message = ErrorText;
    return error;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
