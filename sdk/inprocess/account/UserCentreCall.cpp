/*
 * Supplies the untemplated steps on which the header's request templates are built. A call first
 * takes the token state, then seals or hashes its fields, wraps the body into a request, and on
 * the way back reads members of the answer's data or sorts its failure. Failures travel as
 * exception pointers and are classified by rethrowing them, so a null pointer must not be passed
 * in. Nothing is cached here: the sign-in state and the public key are asked for on each use.
 */
#include "sdk/inprocess/account/UserCentreCall.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Utf.h"
#include "sdk/core/builtin/CryptoTool.h"
#include "sdk/core/errors/AccountError.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/core/errors/UCenterError.h"
#include "sdk/inprocess/login/AntiAddictionManager.h"
#include "sdk/inprocess/login/LoginStatusManager.h"
#include "sdk/inprocess/net/GatewayPath.h"
#include "sdk/inprocess/tools/LogHelpers.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core {

namespace {

using Sverror::AccountError;

constexpr size_t kIdCardMinimum = 8;
constexpr size_t kIdCardEnds = 4;

// The original error goes into the new account error as its cause, while one that is already an
// account error comes back as the same pointer and is not wrapped twice.
std::exception_ptr ConvertOnly(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AccountError&) {
        return error;
    } catch (const Sverror::UCenterError&) {
        return std::make_exception_ptr(AccountError::AccountrUCenterError(error));
    } catch (const Sverror::GatewayError&) {
        return std::make_exception_ptr(AccountError::AccountGatewayError(error));
    } catch (...) {
        return std::make_exception_ptr(AccountError::UnknowError(error));
    }
}

} // namespace

Services::GatewayRequestInfo UserCentreCall::Request(const char* httpPath, const Json& body) {
    return Login::UserCentreRequest(Net::GatewayPath::ServicePath::UCenterV4, httpPath, body);
}

// Two levels of absence: the outer nullopt means nobody is signed in, and WithToken then fails
// without sending; an inner nullopt is a signed-in user with no token text, and the request still
// goes out.
std::optional<std::optional<std::string>> UserCentreCall::TokenNow() {
    const auto& status = Login::LoginStatusManager::Instance();
    if (!status->IsTavrenUserSignIn()) return std::nullopt;
    return status->GetTavrenToken();
}

// Each call logs, even for an error that is already an account error, so convert once, at the
// outer end of a chain. RefreshAndRepeat tests for 342 before converting because the test needs
// the raw UCenterError.
std::exception_ptr UserCentreCall::Convert(const std::exception_ptr& error) {
    std::exception_ptr converted = ConvertOnly(error);
    Tools::ErrorLogHelper::Dump(converted);
    return converted;
}

bool UserCentreCall::IsUserCentreCode(const std::exception_ptr& error, int32_t code) {
    try {
        std::rethrow_exception(error);
    } catch (const Sverror::UCenterError& e) {
        return e.Code == code;
    } catch (...) {
        return false;
    }
}

std::exception_ptr UserCentreCall::NotSignedIn() { return std::make_exception_ptr(AccountError::UserNotLogin()); }

std::string UserCentreCall::Sealed(const std::optional<std::string>& text) {
    using Entities::SVImpl::Tools::CryptoTool;
    std::string sealed = text ? CryptoTool::EncryptWithPublicKey(Login::AntiAddictionManager::PublicKey(), text) : std::string();
    if (sealed.empty()) throw AccountError::IllegalArgumentsError();
    return sealed;
}

std::string UserCentreCall::Hashed(const std::optional<std::string>& text) {
    return Entities::SVImpl::Tools::CryptoTool::GetMd5Hash(text);
}

std::string UserCentreCall::IdentityHash(const std::optional<std::string>& name, const std::optional<std::string>& idCard) {
    // Counted and cut in UTF-16 units, since cutting UTF-8 bytes could split a character.
    const std::u16string card = idCard ? System::Text::Utf8ToUtf16(*idCard) : std::u16string();
    if (card.size() < kIdCardMinimum) throw System::ArgumentException("the identity-card number has fewer than 8 characters");
    const size_t n = card.size();
    const std::u16string first = card.substr(0, kIdCardEnds);
    const std::u16string last = card.substr(n - kIdCardEnds);
    const std::u16string middle = card.substr(kIdCardEnds, n - 2 * kIdCardEnds);
    // The last four units occur twice: card "1234567890" with name "Li" hashes "1234789056Li7890".
    // With exactly 8 units the middle is empty.
    const std::string hashed = System::Text::Utf16ToUtf8(first + last + middle) + name.value_or("") + System::Text::Utf16ToUtf8(last);
    return Entities::SVImpl::Tools::CryptoTool::GetMd5Hash(hashed);
}

std::optional<std::string> UserCentreCall::Text(const UCenterData& data, const char* member) {
    auto found = data.data.find(member);
    if (found == data.data.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Integers count as true unless 0, but text must match one of four spellings: "1" or "TRUE"
// throws, as does null or a fraction such as 1.0.
bool UserCentreCall::Bool(const UCenterData& data, const char* member) {
    auto found = data.data.find(member);
    if (found != data.data.end()) {
        if (found->is_boolean()) return found->get<bool>();
        if (found->is_number_integer()) return found->get<int64_t>() != 0;
        if (found->is_string()) {
            const std::string text = found->get<std::string>();
            if (text == "true" || text == "True") return true;
            if (text == "false" || text == "False") return false;
        }
    }
    throw System::FormatException(std::string("the answer's data has no boolean \"") + member + "\"");
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core
