#pragma once
// The default account of the HTTP-DNS source: an account id of six decimal
// digits and a secret key of 32 lowercase hexadecimal characters. No value
// is built in: a build passes its own with the compile definitions
// KILN_HTTPDNS_ACCOUNT_ID and KILN_HTTPDNS_SECRET_KEY (quoted strings,
// checked when compiling), or a host installs them from its settings at
// start-up with Set. No log line or error message ever contains a value.

#include <cstddef>
#include <string>

namespace CustomSdk {

struct HttpDnsAccountSettings {
    static constexpr size_t kAccountIdLength = 6;
    static constexpr size_t kSecretKeyLength = 32;

    std::string AccountId;
    std::string SecretKey;
};

class HttpDnsAccount {
public:
    static HttpDnsAccountSettings Current();
    // Both empty (no account) or both of their form; anything else is
    // refused with System::ArgumentException naming the field and its form,
    // never the value, and the current settings stay.
    static void Set(HttpDnsAccountSettings settings);
    // Back to the compiled values.
    static void Reset();
    static HttpDnsAccountSettings Compiled();
};

} // namespace CustomSdk
