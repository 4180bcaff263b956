/*
 * Serves the gateway calls of the in-process SDK: it fills a request with identity, device and
 * token headers and leaves the choice of host and the sending to the router. OnServiceStart has to
 * run first, because it picks the token, hands the routes to the router and fetches the services
 * the headers are read from. Initialize then runs a host probe and reports the opening event
 * whether the probe wins or fails. The configured token is kept beside the one in use, so that
 * clearing a cached token can fall back to it.
 */
#include "sdk/inprocess/net/GatewayServiceImpl.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/engine/Debug.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/BigDataEventHelper.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/Tasker.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/inprocess/net/GatewayErrorWrap.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/registry/ServiceCatalogue.h"
#include "sdk/core/registry/ServiceInstance.h"
#include "sdk/core/services/IBigDataMonitorService.h"
#include "sdk/core/tools/TimeTool.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/net/NetworkRequestHelper.h"
#include "sdk/inprocess/tools/SealedPreferences.h"

#include <charconv>
#include <cstdio>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::Awaiter;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Api::Tasker;
using Brenn::Base::Boxed::CrossVoid;
using Services::GatewayRequestInfo;
using Services::GatewayRespondInfo;
using Services::Types::ImplType;
using Services::Types::ServiceType;
using Svmgr::NativeServiceManager;
using Sverror::GatewayError;
using Tools::SealedPreferences;

namespace {

constexpr const char* kContentType = "application/json; charset=utf-8";
// The trailing space separates the scheme from the token that is appended directly behind it.
constexpr const char* kBearerPrefix = "Bearer ";
constexpr const char* kGatewayPathHeader = "Api-Gateway-Path";

// One code point of UTF-8 text at `at` (advanced); U+FFFD for a broken sequence.
uint32_t NextCodePoint(std::string_view text, size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    // The lead byte tells how many continuation bytes follow. 0x80 to 0xC1 give -1: they are
    // continuation bytes themselves or could only begin an overlong two-byte form.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask shrinks as the sequence grows: 0x1F, 0x0F and 0x07 for one, two and three further
    // bytes. 0xC3 0xA9 keeps 3 here, and the loop makes it 3 << 6 | 0x29 = 0xE9.
    uint32_t code = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed, so it is read again as a new start: 0xC3 followed by
        // "A" gives U+FFFD and then "A".
        if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    // Overlong two-byte forms were already stopped by the lead test. An encoded surrogate is
    // refused below, since Str2Ascii would otherwise write half a pair.
    const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
    return code;
}

// Takes one UTF-16 unit, at most 0xFFFF: the buffer has room for the backslash, the "u", four
// digits and the terminating zero, and a fifth digit would be cut off.
void AppendUnit(std::string& out, uint32_t unit) {
    char escaped[7];
    std::snprintf(escaped, sizeof(escaped), "\\u%04X", static_cast<unsigned>(unit));
    out += escaped;
}

// Replaces a value the caller has already set under the same name.
void Put(std::map<std::string, std::string>& headers, std::string name, std::string value) {
    headers.insert_or_assign(std::move(name), std::move(value));
}

} // namespace

// ---- service start ----

void GatewayServiceImpl::OnServiceStart() {
    const std::optional<nlohmann::ordered_json> found =
        Quillon::Config::ConfigManager::Instance().GetConfig(ServiceType::GatewayService, ImplType::Default);
    // A missing configuration, or one that is not an object, is read as {} so that the lookups
    // below need no further checks.
    const nlohmann::ordered_json config =
        found && found->is_object() ? *found : nlohmann::ordered_json::object();
    // A bearer token of the settings stands in for the module's.
    m_ConfigAuthorization = SdkSettings::Current().BearerToken;
    if (m_ConfigAuthorization.empty()) {
        auto member = config.find(kAuthorizationMember);
        if (member != config.end() && member->is_string()) {
            m_ConfigAuthorization = member->get<std::string>();
        } else {
            KilnEngine::Debug::LogWarning("GatewayServiceImpl.OnServiceStart, the gateway module has no \"authorization\"");
        }
    }
    // A token cached by an earlier SetTraefikToken outranks both the settings and the module.
    const std::string cached = GetCacheTraefikToken();
    m_Authorization = cached.empty() ? m_ConfigAuthorization : cached;

    // A FormatException leaves these routes at their defaults, no regions and 15 seconds, and the
    // router is still initialised with them. The service start goes on; a later probe then fails
    // for want of hosts.
    Config routes;
    try {
        routes = System::Json::FromJson<Config>(config);
    } catch (const System::FormatException& e) {
        // Names the member only: the configuration holds application keys.
        KilnEngine::Debug::LogError(std::string("GatewayServiceImpl.OnServiceStart, the route configuration does not read: ") +
                                    e.what());
    }
    NetworkRequestHelper::Instance()->init(routes);
    // The source looks the router up at each call instead of holding a pointer to it.
    Tools::BigDataEventHelper::SetClientAddressSource([] {
        auto router = NetworkRequestHelper::Instance();
        return router ? router->GetClientIp() : std::string();
    });

    packageService = NativeServiceManager::GetService<Services::IPackageService>(ServiceType::PackageService, ImplType::Default);
    deviceService = NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
    // Null when the package service does not implement the inner interface; FillUpRequestHeaders
    // then leaves out Event-Payload.
    packageInnerService = std::dynamic_pointer_cast<Svinner::IPackageInnerService>(packageService);
}

// ---- headers ----

std::string GatewayServiceImpl::Str2Ascii(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t at = 0; at < value.size();) {
        const uint32_t code = NextCodePoint(value, at);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x10000) {
            AppendUnit(out, code);
        } else {
            // Beyond 0xFFFF a code point takes two units. U+1F600 has the offset 0xF600: the upper
            // ten bits, 0x3D, give D83D and the lower ten, 0x200, give DE00.
            const uint32_t offset = code - 0x10000;
            AppendUnit(out, 0xD800 + (offset >> 10));
            AppendUnit(out, 0xDC00 + (offset & 0x3FF));
        }
    }
    return out;
}

GatewayRequestInfo& GatewayServiceImpl::FillUpRequestHeaders(GatewayRequestInfo& request) {
    // One reading of the clock serves both the nonce and the timestamp header, so the two agree:
    // stamp 1000 and device id "d1" give the nonce "1000d1".
    const std::string stamp = std::to_string(Tools::TimeTool::GetTimeInMillis());
    if (!request.Header) request.Header.emplace();
    auto& headers = *request.Header;
    const std::string deviceId = deviceService ? deviceService->GetMarloDeviceId().value_or("") : std::string();
    // Takes a pointer to a getter of the package service. A missing service or value becomes an
    // empty string, so the header is present all the same.
    auto package = [this](auto getter) { return packageService ? (packageService.get()->*getter)().value_or("") : std::string(); };
    auto router = NetworkRequestHelper::Instance();

    // The host chosen so far: empty before a probe has won, and again after a failed request has
    // made the router drop it.
    Put(headers, "sdk-gateway-addr", router ? router->GetHost() : std::string());
    Put(headers, "SDK-OS-TYPE", deviceService ? deviceService->GetDeviceOs().value_or("") : std::string());
    Put(headers, "Content-Type", kContentType);
    Put(headers, "Gw-Nonce", stamp + deviceId);
    Put(headers, "Authorization", kBearerPrefix + m_Authorization);
    Put(headers, "X-Request-Ts", stamp);
    // Here the caller's own value is kept; the service path fills in when there is none.
    if (headers.find(kGatewayPathHeader) == headers.end())
        Put(headers, kGatewayPathHeader, request.ServicePath.value_or(""));
    if (!request.Body) request.Body = "{}";
    Put(headers, "sdk-device-id", deviceId);
    Put(headers, "Retail-Id", package(&Services::IPackageService::GetRetailId));
    Put(headers, "App-Key", package(&Services::IPackageService::GetAppKey));
    Put(headers, "App-Id", package(&Services::IPackageService::GetGameId));
    Put(headers, "Game-Id", package(&Services::IPackageService::GetGameId));
    Put(headers, "SDK-Version", package(&Services::IPackageService::GetSdkVersion));
    if (packageInnerService && packageInnerService->IsEventPayloadHeader()) {
        // Once the flag asks for the header it is sent even without a payload, with an empty
        // value. The JSON text may hold characters beyond ASCII, so it is escaped before it
        // becomes a header value.
        const auto payload = packageInnerService->GetEventPayload();
        std::string text;
        if (payload) {
            nlohmann::ordered_json json = nlohmann::ordered_json::object();
            for (const auto& [name, value] : *payload) json[name] = value;
            text = System::Json::SerializeValue(json);
        }
        Put(headers, "Event-Payload", Str2Ascii(text));
    }
    return request;
}

// ---- requests ----

GatewayServiceImpl::RespondAwaitable GatewayServiceImpl::Distribute(const std::optional<GatewayRequestInfo>& request) {
    // A missing request is reported through the awaitable and not thrown, the same way as a
    // failure of the router.
    if (!request)
        return Tasker<>::Error<std::optional<GatewayRespondInfo>>(
            std::make_exception_ptr(GatewayError::GatewayParamError()));
    // Works on a copy, so the caller's request stays as it was. The headers are fixed here:
    // awaiting the result twice sends the same nonce, timestamp and token, even if SetTraefikToken
    // has run in between.
    GatewayRequestInfo filled = *request;
    FillUpRequestHeaders(filled);
    auto router = NetworkRequestHelper::Instance();
    auto sent = router->Distribute(std::move(filled));
    // The router yields a plain GatewayRespondInfo while the interface promises an optional, so a
    // second awaitable passes the result across.
    return Awaitable::Create<std::optional<GatewayRespondInfo>>(
        [sent](std::shared_ptr<IAwaiter<std::optional<GatewayRespondInfo>>> awaiter) {
            sent->Await(Awaiter::Create<GatewayRespondInfo>(
                [awaiter](const GatewayRespondInfo& respond) { awaiter->OnSuccess(respond); },
                [awaiter](std::exception_ptr error) { awaiter->OnError(AsGatewayError(error)); },
                Awaiter::AwaiterFlags::OneChance));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

GatewayServiceImpl::RespondAwaitable GatewayServiceImpl::DistributeTo(const std::optional<GatewayRequestInfo>&,
                                                                      const std::optional<std::string>&) {
    throw System::NotImplementedException("GatewayServiceImpl.DistributeTo is not supported in-process");
}

std::shared_ptr<IAwaitable<std::optional<std::vector<std::string>>>> GatewayServiceImpl::GetRegionList() {
    throw System::NotImplementedException("GatewayServiceImpl.GetRegionList is not supported in-process");
}

std::optional<Services::RegionInfo> GatewayServiceImpl::GetCurrentRegion() {
    throw System::NotImplementedException("GatewayServiceImpl.GetCurrentRegion is not supported in-process");
}

std::optional<Services::RegionInfo> GatewayServiceImpl::GetRegionInfoByIp() {
    throw System::NotImplementedException("GatewayServiceImpl.GetRegionInfoByIp is not supported in-process");
}

// ---- region and token ----

void GatewayServiceImpl::SetGameRegionId(const std::optional<std::string>& regionId) { m_GameLogicalId = regionId; }

// Returns -1 for anything that is not wholly a decimal int32_t. "12" gives 12, while "12a" stops
// before the end, "+5" does not parse and "99999999999" overflows, so these three give -1.
int32_t GatewayServiceImpl::GetGameLogicalId() {
    if (!m_GameLogicalId || m_GameLogicalId->empty()) return -1;
    int32_t value = 0;
    const char* begin = m_GameLogicalId->data();
    const char* end = begin + m_GameLogicalId->size();
    const auto parsed = std::from_chars(begin, end, value);
    return parsed.ec == std::errc() && parsed.ptr == end ? value : -1;
}

// A token shorter than kMinTokenLength means "clear": "abcd" has four bytes, so the cache is
// emptied and the configured token is used again. Both branches return true, so the result does
// not tell which one ran.
bool GatewayServiceImpl::SetTraefikToken(const std::optional<std::string>& traefikToken) {
    if (!traefikToken || traefikToken->size() < kMinTokenLength) {
        SealedPreferences::SetString(traefikTokenKey, "");
        m_Authorization = m_ConfigAuthorization;
        return true;
    }
    m_Authorization = *traefikToken;
    SealedPreferences::SetString(traefikTokenKey, *traefikToken);
    return true;
}

std::string GatewayServiceImpl::GetCacheTraefikToken() { return SealedPreferences::GetString(traefikTokenKey); }

// Reads the preferences and not m_Authorization, repeating the choice made in OnServiceStart. The
// optional is never nullopt, though its string may be empty.
std::optional<std::string> GatewayServiceImpl::GetCurrentTraefikToken() {
    const std::string cached = GetCacheTraefikToken();
    return cached.empty() ? m_ConfigAuthorization : cached;
}

std::string GatewayServiceImpl::GetClientIp() const {
    auto router = NetworkRequestHelper::Instance();
    return router ? router->GetClientIp() : std::string();
}

// ---- initialisation ----

void GatewayServiceImpl::ClientOpen() {
    if (m_IsSendClientOpen) return;
    try {
        auto monitor =
            NativeServiceManager::GetService<Services::IBigDataMonitorService>(ServiceType::BigDataMonitorService, ImplType::Default);
        if (!monitor) {
            // Nothing to report to: the run goes on without its "client_open".
            KilnEngine::Debug::LogWarning("GatewayServiceImpl.ClientOpen, no big-data monitor service is configured");
            return;
        }
        monitor->DoMonitor(std::string(kClientOpenTag), Tools::BigDataEventHelper::GetClientOpen());
        // Set after DoMonitor has returned: if that throws, or no monitor was found, the event
        // counts as unsent and a later call tries again.
        m_IsSendClientOpen = true;
    } catch (...) {
        KilnEngine::Debug::Log(std::string(kClientOpenFailure) + System::DescribeException(std::current_exception()));
        throw;
    }
}

std::shared_ptr<IAwaitable<CrossVoid>> GatewayServiceImpl::Initialize() {
    // The callbacks hold the service weakly, so an awaitable that is still pending does not keep
    // it alive.
    std::weak_ptr<GatewayServiceImpl> weak = weak_from_this();
    return Awaitable::Create<CrossVoid>(
        [weak](std::shared_ptr<IAwaiter<CrossVoid>> awaiter) {
            auto self = weak.lock();
            if (!self) throw System::InvalidOperationException("GatewayServiceImpl.Initialize: the service is gone");
            if (self->m_IsInstallFinish) return awaiter->OnSuccess(CrossVoid{});
            // RouteManage probes even if the router already has a host; the flag above is what
            // spares a finished service a second probe.
            NetworkRequestHelper::Instance()->RouteManage()->Await(Awaiter::Create<std::string>(
                [weak, awaiter](const std::string&) {
                    auto live = weak.lock();
                    try {
                        if (live) {
                            live->m_IsInstallFinish = true;
                            live->ClientOpen();
                        }
                    } catch (...) {
                        return awaiter->OnError(std::current_exception());
                    }
                    // Stands outside the try block, so an exception from the awaiter's own success
                    // handler is not reported to it as an error. A service that has gone meanwhile
                    // still counts as success.
                    awaiter->OnSuccess(CrossVoid{});
                },
                [weak, awaiter](std::exception_ptr error) {
                    // m_IsInstallFinish stays false here, so the next Initialize probes again. The
                    // opening event is sent for a failed probe too, and if sending it throws, that
                    // error replaces the probe's.
                    std::exception_ptr failure = AsGatewayError(error);
                    try {
                        if (auto live = weak.lock()) live->ClientOpen();
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    awaiter->OnError(failure);
                },
                Awaiter::AwaiterFlags::OneChance));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

void GatewayServiceImpl::Register() { Svmgr::ServiceCatalogue::Bind(ClassName, Svmgr::FactoryOf<GatewayServiceImpl>()); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
