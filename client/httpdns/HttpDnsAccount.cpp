/*
 * Holds one process-wide account behind a mutex, starting from the compiled values. The same form
 * checks guard both ways in: a static_assert for the compiled pair and Set for one given at run
 * time. Readers receive copies, so a later change does not reach settings they already took.
 */
#include "client/httpdns/HttpDnsAccount.h"

#include "kiln/base/Exceptions.h"

#include <mutex>
#include <string_view>

#ifndef KILN_HTTPDNS_ACCOUNT_ID
#define KILN_HTTPDNS_ACCOUNT_ID ""
#endif
#ifndef KILN_HTTPDNS_SECRET_KEY
#define KILN_HTTPDNS_SECRET_KEY ""
#endif

namespace CustomSdk {

namespace {

// Plain range tests, because the <cctype> functions are not constexpr and could not be used in the
// static_assert.
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}
// The length is compared first, then each character: for six digits, "12345" fails on length and
// "12a456" at the "a".
template <class Pred>
constexpr bool OfForm(std::string_view text, size_t length, Pred pred) {
    if (text.size() != length) return false;
    for (char c : text) {
        if (!pred(c)) return false;
    }
    return true;
}
constexpr bool AccountIdOk(std::string_view text) {
    return OfForm(text, HttpDnsAccountSettings::kAccountIdLength, IsDigit);
}
constexpr bool SecretKeyOk(std::string_view text) {
    return OfForm(text, HttpDnsAccountSettings::kSecretKeyLength, IsLowerHex);
}

constexpr std::string_view kCompiledAccountId = KILN_HTTPDNS_ACCOUNT_ID;
constexpr std::string_view kCompiledSecretKey = KILN_HTTPDNS_SECRET_KEY;

// A pair with just one half empty satisfies neither branch and stops the build.
static_assert((kCompiledAccountId.empty() && kCompiledSecretKey.empty()) ||
                  (AccountIdOk(kCompiledAccountId) && SecretKeyOk(kCompiledSecretKey)),
              "KILN_HTTPDNS_ACCOUNT_ID must be 6 decimal digits and KILN_HTTPDNS_SECRET_KEY 32 lowercase "
              "hexadecimal characters (or both empty)");

struct Installed {
    std::mutex lock;
    HttpDnsAccountSettings settings = HttpDnsAccount::Compiled();
};

Installed& State() {
    static Installed s_State;
    return s_State;
}

} // namespace

HttpDnsAccountSettings HttpDnsAccount::Compiled() {
    return HttpDnsAccountSettings{std::string(kCompiledAccountId), std::string(kCompiledSecretKey)};
}

// Id and key are copied under one lock, so they belong to the same Set; two separate calls give no
// such promise.
HttpDnsAccountSettings HttpDnsAccount::Current() {
    Installed& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.settings;
}

void HttpDnsAccount::Set(HttpDnsAccountSettings settings) {
    const bool none = settings.AccountId.empty() && settings.SecretKey.empty();
    if (!none) {
        // Both checks run before the lock and the assignment, so a refused pair changes nothing.
        if (!AccountIdOk(settings.AccountId)) {
            throw System::ArgumentException("HttpDnsAccount.Set: AccountId must be 6 decimal digits");
        }
        if (!SecretKeyOk(settings.SecretKey)) {
            throw System::ArgumentException("HttpDnsAccount.Set: SecretKey must be 32 lowercase hexadecimal characters");
        }
    }
    Installed& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.settings = std::move(settings);
}

void HttpDnsAccount::Reset() {
    Installed& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Needs no form check, since the static_assert has already covered these values.
    state.settings = Compiled();
}

} // namespace CustomSdk
