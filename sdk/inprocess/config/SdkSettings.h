#pragma once
// The in-process SDK's settings that belong to the operator, not to the
// code: the log gateway's key and host lists, the user centre's RSA public
// key, and a bearer token that, when set, stands in for the gateway
// module's "authorization".
//
// No value is built in: a build passes its own with the compile definitions
// KILN_SDK_LOG_GATEWAY_KEY, KILN_SDK_LOG_HOSTS_OVERSEAS,
// KILN_SDK_LOG_HOSTS_OVERSEAS_DCDN, KILN_SDK_LOG_HOSTS_MAINLAND_DCDN (host
// lists: "host[:port]" separated by ","), KILN_SDK_UCENTER_PUBLIC_KEY and
// KILN_SDK_BEARER_TOKEN, KILN_SDK_TRANSLATE_BASE_URL (quoted strings, checked for form when compiling),
// or a host installs them at start-up with Set (kiln-client from the boot
// file's "sdk_settings"). No log line or error message ever contains a value.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl {

struct SdkSettingsValues {
    static constexpr size_t kLogGatewayKeyLength = 32;   // upper-case hexadecimal
    static constexpr size_t kPublicKeyLength = 216;      // Base64 of a 1024-bit key's DER record

    std::string LogGatewayKey;
    std::vector<std::string> OverseasLogHosts;
    std::vector<std::string> OverseasLogDcdnHosts;
    std::vector<std::string> MainlandLogDcdnHosts;
    std::string UserCentrePublicKey;
    std::string BearerToken; // printable ASCII without spaces
    // The public web translation endpoint's base address, "https://host[:port]/..."
    // ending in "/"; empty: translations go to the gateway only.
    std::string TranslateBaseUrl;
};

class SdkSettings {
public:
    static SdkSettingsValues Current();
    // Each field empty or of its form; anything else is refused with
    // System::ArgumentException naming the field and its form, never the
    // value, and the current settings stay.
    static void Set(SdkSettingsValues settings);
    // Back to the compiled values.
    static void Reset();
    static SdkSettingsValues Compiled();

    // A host entry's form: a host name or IPv4 address, optionally ":" and a port 1..65535.
    static bool IsHostEntry(std::string_view entry);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl
