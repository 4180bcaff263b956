/*
 * Checks, holds and hands out the operator's settings as one value behind one mutex. The checks on
 * keys, hosts and the token are constexpr, so the same rules judge the compile definitions in
 * static_asserts and the values given to Set at run time. State starts from the compiled values;
 * Set replaces them whole and Reset brings them back. Current returns a copy, so a caller keeps a
 * consistent set while another thread calls Set.
 */
#include "sdk/inprocess/config/SdkSettings.h"

#include "kiln/base/Exceptions.h"

#include <mutex>
#include <string_view>
#include <utility>

#ifndef KILN_SDK_LOG_GATEWAY_KEY
// Each definition the build leaves out gets a fallback, so the static_asserts and Compiled always
// have a string literal to read.
#define KILN_SDK_LOG_GATEWAY_KEY ""
#endif
#ifndef KILN_SDK_LOG_HOSTS_OVERSEAS
#define KILN_SDK_LOG_HOSTS_OVERSEAS ""
#endif
#ifndef KILN_SDK_LOG_HOSTS_OVERSEAS_DCDN
#define KILN_SDK_LOG_HOSTS_OVERSEAS_DCDN ""
#endif
#ifndef KILN_SDK_LOG_HOSTS_MAINLAND_DCDN
#define KILN_SDK_LOG_HOSTS_MAINLAND_DCDN ""
#endif
#ifndef KILN_SDK_UCENTER_PUBLIC_KEY
#define KILN_SDK_UCENTER_PUBLIC_KEY ""
#endif
#ifndef KILN_SDK_BEARER_TOKEN
#define KILN_SDK_BEARER_TOKEN ""
#endif
#ifndef KILN_SDK_TRANSLATE_BASE_URL
#define KILN_SDK_TRANSLATE_BASE_URL ""
#endif

namespace Quillon::BrennSDK::Native::Server::Svimpl {

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpperHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
constexpr bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsBase64(char c) { return IsAlnum(c) || c == '+' || c == '/' || c == '='; }
constexpr bool IsTokenChar(char c) { return c > ' ' && c < 0x7F; }

// Empty text passes, so a rule that needs at least one character tests for that itself, as HostOk
// does.
template <class Pred>
constexpr bool AllOf(std::string_view text, Pred pred) {
    for (char c : text)
        if (!pred(c)) return false;
    return true;
}

constexpr bool KeyOk(std::string_view text) {
    return text.empty() || (text.size() == SdkSettingsValues::kLogGatewayKeyLength && AllOf(text, IsUpperHex));
}
constexpr bool PublicKeyOk(std::string_view text) {
    return text.empty() || (text.size() == SdkSettingsValues::kPublicKeyLength && AllOf(text, IsBase64));
}
constexpr bool TokenOk(std::string_view text) { return AllOf(text, IsTokenChar); }

// Splits at the first colon: "a.example:443" gives host "a.example" and port "443", while an IPv6
// address is refused. Without a colon, substr takes the whole entry as the host.
constexpr bool HostOk(std::string_view entry) {
    const size_t colon = entry.find(':');
    const std::string_view host = entry.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-')
        return false;
    if (!AllOf(host, [](char c) { return IsAlnum(c) || c == '.' || c == '-'; })) return false;
    if (colon == std::string_view::npos) return true;
    const std::string_view port = entry.substr(colon + 1);
    // At most five digits keeps the sum below within int: it can reach 99999 at most, and the
    // range test then refuses what lies above 65535. Leading zeros pass, as in "00080".
    if (port.empty() || port.size() > 5 || !AllOf(port, IsDigit)) return false;
    int value = 0;
    for (char c : port) value = value * 10 + (c - '0');
    return value >= 1 && value <= 65535;
}

constexpr bool HostListOk(std::string_view list) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (!HostOk(list.substr(0, comma))) return false;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
        // A comma must be followed by another entry: "a,b," leaves an empty rest here and is
        // refused, while "a,,b" already fails in HostOk.
        if (list.empty()) return false;
    }
    return true;
}

static_assert(KeyOk(KILN_SDK_LOG_GATEWAY_KEY), "KILN_SDK_LOG_GATEWAY_KEY must be 32 upper-case hexadecimal characters (or empty)");
static_assert(HostListOk(KILN_SDK_LOG_HOSTS_OVERSEAS) && HostListOk(KILN_SDK_LOG_HOSTS_OVERSEAS_DCDN) &&
                  HostListOk(KILN_SDK_LOG_HOSTS_MAINLAND_DCDN),
              "the KILN_SDK_LOG_HOSTS_* lists must be host[:port] entries separated by ','");
static_assert(PublicKeyOk(KILN_SDK_UCENTER_PUBLIC_KEY),
              "KILN_SDK_UCENTER_PUBLIC_KEY must be the 216 Base64 characters of a 1024-bit public key (or empty)");
static_assert(TokenOk(KILN_SDK_BEARER_TOKEN), "KILN_SDK_BEARER_TOKEN must be printable ASCII without spaces");

// Does no checking of its own: the lists it gets have passed HostListOk at compile time. "a:80,b"
// gives "a:80" and "b"; an empty list gives no hosts.
std::vector<std::string> SplitHosts(std::string_view list) {
    std::vector<std::string> hosts;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        hosts.emplace_back(list.substr(0, comma));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return hosts;
}

// Only https: the text to translate goes out in the address.
bool TranslateBaseOk(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.empty()) return true;
    if (url.substr(0, scheme.size()) != scheme || url.size() <= scheme.size() || url.back() != '/') return false;
    for (char c : url) {
        // A "?" or "#" would begin the query or fragment, so anything appended to the base would
        // no longer extend its path.
        if (c <= ' ' || c == 0x7f || c == '?' || c == '#') return false;
    }
    return true;
}

void Require(bool ok, const char* field, const char* form) {
    if (!ok) throw System::ArgumentException(std::string("SdkSettings.Set: ") + field + " must be " + form);
}

struct Installed {
    std::mutex lock;
    SdkSettingsValues settings = SdkSettings::Compiled();
};

// Built on first use, so it is ready even when another source file's static initialisation calls
// in; C++ lets only one thread run that construction.
Installed& State() {
    static Installed s_State;
    return s_State;
}

} // namespace

bool SdkSettings::IsHostEntry(std::string_view entry) { return HostOk(entry); }

SdkSettingsValues SdkSettings::Compiled() {
    SdkSettingsValues values;
    values.LogGatewayKey = KILN_SDK_LOG_GATEWAY_KEY;
    values.OverseasLogHosts = SplitHosts(KILN_SDK_LOG_HOSTS_OVERSEAS);
    values.OverseasLogDcdnHosts = SplitHosts(KILN_SDK_LOG_HOSTS_OVERSEAS_DCDN);
    values.MainlandLogDcdnHosts = SplitHosts(KILN_SDK_LOG_HOSTS_MAINLAND_DCDN);
    values.UserCentrePublicKey = KILN_SDK_UCENTER_PUBLIC_KEY;
    values.BearerToken = KILN_SDK_BEARER_TOKEN;
    values.TranslateBaseUrl = KILN_SDK_TRANSLATE_BASE_URL;
    return values;
}

SdkSettingsValues SdkSettings::Current() {
    Installed& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.settings;
}

void SdkSettings::Set(SdkSettingsValues settings) {
    Require(KeyOk(settings.LogGatewayKey), "the log gateway key", "32 upper-case hexadecimal characters or empty");
    for (const auto* list : {&settings.OverseasLogHosts, &settings.OverseasLogDcdnHosts, &settings.MainlandLogDcdnHosts})
        for (const std::string& host : *list) Require(HostOk(host), "every log gateway host", "host[:port]");
    Require(PublicKeyOk(settings.UserCentrePublicKey), "the user centre's public key",
            "the 216 Base64 characters of a 1024-bit public key or empty");
    Require(TokenOk(settings.BearerToken), "the bearer token", "printable ASCII without spaces");
    Require(TranslateBaseOk(settings.TranslateBaseUrl), "the translation endpoint", "an https address ending in \"/\" or empty");
    // Reached only after every check has passed, so a refusal leaves the installed settings whole,
    // never half replaced.
    Installed& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.settings = std::move(settings);
}

void SdkSettings::Reset() {
    Installed& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Compiled takes no lock, so calling it while this one is held cannot deadlock.
    state.settings = Compiled();
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl
