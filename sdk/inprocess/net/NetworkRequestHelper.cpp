/*
 * Chooses a gateway host by pinging the configured ones side by side, keeps the first that answers
 * and posts requests to it. init must fill the host lists before a probe can succeed. Distribute
 * sends straight to the chosen host or first waits for a probe, and a failed request drops the
 * host so that the next one probes afresh. Probe, Race and FinishProbe make up the choice;
 * Exchange and Post carry pings and real requests alike. Their common data lives in a State held
 * by shared pointer, so callbacks can outlive the helper.
 */
#include "sdk/inprocess/net/NetworkRequestHelper.h"

#include "kiln/engine/net/WebRequest.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/Awaiter.h"
#include "sdk/core/Tasker.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/inprocess/net/GatewayErrorWrap.h"
#include "sdk/core/tools/EngineWebRequest.h"
#include "sdk/core/tools/TimeTool.h"
#include "sdk/core/tools/WebRequestAwaiter.h"
#include "sdk/inprocess/net/BoundedDownloadHandler.h"
#include "sdk/inprocess/net/NetExtra.h"
#include "sdk/inprocess/net/NetworkStatistics.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

using Brenn::Base::Api::Awaitable;
using Brenn::Base::Api::Awaiter;
using Brenn::Base::Api::IAwaitable;
using Brenn::Base::Api::IAwaiter;
using Brenn::Base::Api::Tasker;
using Services::GatewayRequestInfo;
using Services::GatewayRespondInfo;
using Sverror::GatewayError;
using Tools::NetConnectLog;
using Tools::TimeTool;

namespace {

constexpr const char* kHttpsScheme = "https://";
// Header names are compared by case below, so the second spelling needs its own constant.
constexpr const char* kLowerClientIp = "client-ip";

// Builds the key that serves both as list entry and as the host part of the URL: "gw.example" with
// port "443" becomes "gw.example:443", while "gw.example:8443" is kept and its port field ignored.
std::string HostKey(const HostData& host) {
    const std::string name = host.DefaultHost.value_or(std::string());
    if (name.find(':') != std::string::npos) return name;
    return name + ":" + host.DefaultPort.value_or(std::string());
}

// Keeps the configured order and drops repeats, so a host listed under two regions is pinged once
// per race.
void AddKey(std::vector<std::string>& keys, std::string key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

// Puts a slash between the two unless the path brings its own, so that a path cannot run on into
// the port. An empty path gives the URL with a closing slash.
std::string JoinUrl(const std::string& url, const std::string& path) {
    if (!path.empty() && path.front() == '/') return url + path;
    return url + "/" + path;
}

// T has to be named at the call, since it cannot be deduced from a lambda.
template <class T>
std::shared_ptr<IAwaiter<T>> OneShot(std::function<void(const T&)> onSuccess, std::function<void(std::exception_ptr)> onError) {
    return Awaiter::Create<T>(std::move(onSuccess), std::move(onError), Awaiter::AwaiterFlags::OneChance);
}

} // namespace

// Everything the callbacks need after a call has returned. They capture this state and not the
// helper.
struct NetworkRequestHelper::State {
    // First-choice hosts as "name:port", in configured order; routeDCDNInfo holds the fallback
    // hosts in the same form.
    std::vector<std::string> routeInfo;
    std::vector<std::string> routeDCDNInfo;
    // The chosen host key. Without a value the next Distribute has to probe first.
    std::optional<std::string> Host;
    // The client address last reported by an answer. It outlives a dropped Host.
    std::optional<std::string> Ip;
    std::string NetType = kNetTypeHttp;
    int TimeOut = kInitialTimeOut;
    // Counts the races started; a caller that joins a probe in flight does not add to it.
    int64_t probes = 0;

    // The probe in flight and everyone waiting for it.
    struct Probe {
        NetConnectLog log;
        std::vector<std::shared_ptr<IAwaiter<std::string>>> waiters;
    };
    // Null while no probe is in flight; Probe sets it and FinishProbe clears it.
    std::shared_ptr<Probe> probe;
};

NetworkRequestHelper::NetworkRequestHelper() : m_State(std::make_shared<State>()) {}

NetworkRequestHelper::~NetworkRequestHelper() {
    // A waiter can hold the state, which holds the probe, which holds the waiter. Letting go of
    // the probe breaks that ring. Pings in flight keep their own reference to the probe, so its
    // waiters are still answered.
    if (m_State) m_State->probe.reset();
}

// Replaces both host lists and the time limit but leaves a chosen Host in place, so new routes
// count from the next probe on.
void NetworkRequestHelper::init(const Config& config) {
    m_State->routeInfo.clear();
    m_State->routeDCDNInfo.clear();
    for (const GatewayConfig& region : config.GatewayConfig.value_or(std::vector<GatewayConfig>{})) {
        for (const ProtocolRouteData& route : region.RouteList.value_or(std::vector<ProtocolRouteData>{})) {
            // The comparison is exact, so a missing protocol or a lower-case "dcdn" lands in the
            // first-choice list.
            auto& list = route.Protocol == std::optional<std::string>(kNetTypeDcdn) ? m_State->routeDCDNInfo
                                                                                     : m_State->routeInfo;
            for (const HostData& host : route.HostList.value_or(std::vector<HostData>{})) AddKey(list, HostKey(host));
        }
    }
    // Zero or a negative number of seconds falls back to the default of 15.
    m_State->TimeOut = config.RequestTimeOut > 0 ? config.RequestTimeOut : Config::DefaultRequestTimeOut;
}

std::string NetworkRequestHelper::GetClientIp() const { return m_State->Ip.value_or(std::string()); }

std::string NetworkRequestHelper::GetHost() const { return m_State->Host.value_or(std::string()); }

std::string NetworkRequestHelper::GetNetProtocolType() const {
    return m_State->NetType.empty() ? std::string(kNetTypeHttp) : m_State->NetType;
}

std::string NetworkRequestHelper::GetURL(const std::string& host) { return kHttpsScheme + host; }

const std::vector<std::string>& NetworkRequestHelper::HttpHosts() const { return m_State->routeInfo; }

const std::vector<std::string>& NetworkRequestHelper::DcdnHosts() const { return m_State->routeDCDNInfo; }

int NetworkRequestHelper::TimeOut() const { return m_State->TimeOut; }

int64_t NetworkRequestHelper::ProbeCount() const { return m_State->probes; }

// Accepts what can be appended to the host without changing where the request goes or adding a
// query. "v1/login", "/v1/login" and the empty path pass. "//other/x" is refused, and so is ".."
// anywhere, even inside a name such as "a..b".
bool NetworkRequestHelper::IsRelativeUrlPath(std::string_view path) {
    if (path.find("//") == 0 || path.find("..") != std::string_view::npos) return false;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '?' || c == '#' || c == '\\') return false;
    }
    // A scheme ("https:") is letters, digits, "+-." before the first ":" with no "/" before it.
    const size_t colon = path.find(':');
    // A colon counts as a scheme mark when no slash comes before it: "https:x" and "a:b" are
    // refused, "v1/a:b" passes.
    if (colon != std::string_view::npos && path.substr(0, colon).find('/') == std::string_view::npos) return false;
    return true;
}

// ---- the exchange ----

namespace {

using StatePtr = std::shared_ptr<NetworkRequestHelper::State>;

// Sends one POST at once and answers the awaiter when it completes. The url is scheme and host
// without a path; the path comes from the request.
void Post(const StatePtr& state, const GatewayRequestInfo& request, const std::string& url,
          const std::shared_ptr<IAwaiter<GatewayRespondInfo>>& awaiter) {
    using KilnEngine::Networking::UploadHandlerRaw;
    using KilnEngine::Networking::WebRequest;
    auto engine = std::make_shared<WebRequest>(JoinUrl(url, request.HttpPath.value_or(std::string())), NetExtra::POST);
    if (request.Body) engine->set_uploadHandler(std::make_shared<UploadHandlerRaw>(std::string_view(*request.Body)));
    // Bounds how much of an answer is taken in, whatever length the host sends.
    engine->set_downloadHandler(std::make_shared<BoundedDownloadHandler>(NetworkRequestHelper::kMaxAnswerBytes));
    for (const auto& [name, value] : request.Header.value_or(std::map<std::string, std::string>{}))
        engine->SetRequestHeader(name, value);
    engine->set_timeout(state->TimeOut);
    // A redirect would carry the bearer token elsewhere: a 3xx answer fails instead.
    engine->set_redirectLimit(0);

    auto web = std::make_shared<Core::Log::EngineWebRequest>(engine);
    auto operation = web->SendWebRequest();
    // The completion callback itself holds the state weakly; it needs it for nothing but storing
    // the client address.
    std::weak_ptr<NetworkRequestHelper::State> weakState = state;
    // Capturing web keeps the request object alive until the answer has been read.
    Core::Log::ExtensionMethods::GetAwaiter(operation).OnCompleted([web, awaiter, weakState] {
        const auto& answer = web->engineRequest();
        const long status = answer->responseCode();
        // An exchange that completed can still fail by its status: with redirects switched off, a
        // 302 ends up here just like a 404 or a 500.
        if (web->result() != Core::Log::WebRequestResult::Success || status < 200 || status > 299) {
            GatewayError error = GatewayError::GatewayRequestFailed();
            error.SubCode = static_cast<int32_t>(status);
            // The transport's own error text comes first. When it is empty the status stands in,
            // for example "HTTP status 404".
            std::string text = web->error();
            if (text.empty()) text = "HTTP status " + std::to_string(status);
            error.SubMsg = text;
            answer->Dispose();
            awaiter->OnError(std::make_exception_ptr(error));
            return;
        }
        std::map<std::string, std::string> headers;
        std::optional<std::string> ip;
        std::optional<std::string> lowerIp;
        for (const auto& [name, value] : answer->GetResponseHeaderFields()) {
            // emplace keeps the first value of a repeated header name.
            headers.emplace(name, value);
            if (name == NetExtra::ClinetIp) ip = value;
            else if (name == kLowerClientIp) lowerIp = value;
        }
        // The lower-case spelling wins when both are there.
        if (lowerIp) ip = lowerIp;
        // An answer without the header leaves the last known address in place.
        if (auto live = weakState.lock(); live && ip) live->Ip = ip;
        GatewayRespondInfo respond;
        respond.Header = std::move(headers);
        // The body is copied out before Dispose, and the awaiter runs after it, so its code does
        // not depend on the request.
        respond.Body = web->text();
        answer->Dispose();
        awaiter->OnSuccess(respond);
    });
}

// The awaitable form of Post: nothing is sent before Await, and awaiting again sends again.
// Request and url are held by value because the caller's own may be gone by then.
std::shared_ptr<IAwaitable<GatewayRespondInfo>> Exchange(const StatePtr& state, GatewayRequestInfo request,
                                                        std::string url) {
    return Awaitable::Create<GatewayRespondInfo>(
        [state, request = std::move(request), url = std::move(url)](std::shared_ptr<IAwaiter<GatewayRespondInfo>> awaiter) {
            Post(state, request, url,
                 OneShot<GatewayRespondInfo>([awaiter](const GatewayRespondInfo& respond) { awaiter->OnSuccess(respond); },
                                             [awaiter](std::exception_ptr error) { awaiter->OnError(AsGatewayError(error)); }));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// ---- the probe ----

void FinishProbe(const StatePtr& state, const std::shared_ptr<NetworkRequestHelper::State::Probe>& probe,
                 const std::optional<std::string>& host, std::exception_ptr error) {
    // Cleared before the waiters run, so one that asks for a host again from its callback starts a
    // new probe and does not join this finished one. The comparison leaves a different probe
    // alone.
    if (state->probe == probe) state->probe = nullptr;
    NetConnectLog log = probe->log;
    auto statistics = NetworkStatistics::Get();
    if (host) {
        // Stored before the waiters are told, so a Distribute made from a callback already finds
        // the host.
        state->Host = host;
        log.Host = host;
        log.netPt = state->NetType;
        if (statistics) statistics->ConnectSuccess(log);
    } else if (statistics) {
        statistics->ConnectFaild(log, error);
    }
    // The list is moved out first, so the loop runs over a list that a callback cannot change.
    const auto waiters = std::move(probe->waiters);
    for (const auto& waiter : waiters) {
        if (host) waiter->OnSuccess(*host);
        else waiter->OnError(error);
    }
}

// Pings the hosts of one list at the same time and takes the first success. The first-choice list
// goes first; the fallback list gets its turn when that one is empty or has failed throughout.
void Race(const StatePtr& state, const std::shared_ptr<NetworkRequestHelper::State::Probe>& probe, bool dcdn) {
    // A copy, so an init during the race changes neither the loop nor the count the failures are
    // measured against.
    const std::vector<std::string> hosts = dcdn ? state->routeDCDNInfo : state->routeInfo;
    // With both lists empty the probe fails here without a single ping.
    if (hosts.empty()) {
        if (!dcdn) return Race(state, probe, true);
        return FinishProbe(state, probe, std::nullopt, std::make_exception_ptr(GatewayError::GatewayConnectFailed()));
    }
    struct Progress {
        size_t failed = 0;
        bool won = false;
    };
    // Shared by the pings of this race; the fallback race makes its own and counts from zero.
    auto progress = std::make_shared<Progress>();
    // The ping carries a path but no headers, so the bearer token is not sent to hosts that are
    // merely being tried.
    GatewayRequestInfo ping;
    ping.HttpPath = NetworkRequestHelper::kPingPath;
    for (const std::string& host : hosts) {
        Exchange(state, ping, NetworkRequestHelper::GetURL(host))
            ->Await(OneShot<GatewayRespondInfo>(
                [state, probe, progress, host, dcdn](const GatewayRespondInfo&) {
                    // Slower pings are not cancelled; their success is ignored here, though Post
                    // may still take the client address from it.
                    if (progress->won) return;
                    progress->won = true;
                    // Has to come before FinishProbe, which copies the type into its log entry.
                    state->NetType = dcdn ? NetworkRequestHelper::kNetTypeDcdn : NetworkRequestHelper::kNetTypeHttp;
                    FinishProbe(state, probe, host, nullptr);
                },
                [state, probe, progress, count = hosts.size(), dcdn](std::exception_ptr) {
                    // With three hosts the first two failures return here and the third moves on.
                    // Once a host has won, at most two can fail, so the count is not reached.
                    if (++progress->failed < count || progress->won) return;
                    if (!dcdn) return Race(state, probe, true);
                    FinishProbe(state, probe, std::nullopt,
                                std::make_exception_ptr(GatewayError::GatewayConnectFailed()));
                }));
    }
}

std::shared_ptr<IAwaitable<std::string>> Probe(const StatePtr& state) {
    // The start time is taken when the awaitable is made, not when it is awaited. A caller that
    // joins a running probe leaves that probe's log as it is.
    NetConnectLog log;
    log.startTime = TimeTool::GetTimeInMillis();
    return Awaitable::Create<std::string>(
        [state, log](std::shared_ptr<IAwaiter<std::string>> awaiter) {
            // A probe in flight is joined: one race per absence of a host.
            if (state->probe) {
                state->probe->waiters.push_back(std::move(awaiter));
                return;
            }
            auto probe = std::make_shared<NetworkRequestHelper::State::Probe>();
            probe->log = log;
            probe->waiters.push_back(std::move(awaiter));
            // Must be set before Race, which finishes at once when no hosts are configured. Set
            // afterwards, the finished probe would stay in place and later callers would wait on
            // it for ever.
            state->probe = probe;
            ++state->probes;
            Race(state, probe, false);
        },
        Awaitable::AwaitableFlags::TryCaught);
}

// ---- one request ----

void Send(const StatePtr& state, const GatewayRequestInfo& request, const std::string& host,
          const std::shared_ptr<IAwaiter<GatewayRespondInfo>>& awaiter) {
    // Without a statistics object the trace id stays empty and the request is sent all the same.
    auto statistics = NetworkStatistics::Get();
    const std::string traceId = statistics ? statistics->StartDistribute(request, host) : std::string();
    Exchange(state, request, NetworkRequestHelper::GetURL(host))
        ->Await(OneShot<GatewayRespondInfo>(
            [traceId, awaiter](const GatewayRespondInfo& respond) {
                if (auto live = NetworkStatistics::Get()) live->DistributeSuccess(traceId, respond);
                awaiter->OnSuccess(respond);
            },
            [state, traceId, awaiter](std::exception_ptr error) {
                if (auto live = NetworkStatistics::Get(); live && !traceId.empty()) live->DistributeFailed(traceId, error);
                // Any failure drops the host, an HTTP 500 as much as a lost connection. It happens
                // before the awaiter is told, so a retry from its error handler probes first.
                state->Host.reset();
                awaiter->OnError(error);
            }));
}

} // namespace

// Sends at the call and passes on the error as Post made it. Like Request, it neither checks the
// path nor touches the chosen host.
void NetworkRequestHelper::UityHttpRequest(const GatewayRequestInfo& request, const std::string& url,
                                           const std::shared_ptr<IAwaiter<GatewayRespondInfo>>& awaiter) {
    Post(m_State, request, url, awaiter);
}

std::shared_ptr<IAwaitable<GatewayRespondInfo>> NetworkRequestHelper::Request(GatewayRequestInfo request, std::string url) {
    return Exchange(m_State, std::move(request), std::move(url));
}

// Runs a race, or joins one in flight, even when a host is already chosen. The result is the
// winning "name:port".
std::shared_ptr<IAwaitable<std::string>> NetworkRequestHelper::RouteManage() { return Probe(m_State); }

std::shared_ptr<IAwaitable<GatewayRespondInfo>> NetworkRequestHelper::Distribute(GatewayRequestInfo request) {
    // The Lua game reaches the HTTP path through the gateway facade: it must stay a path of the gateway's own.
    if (!IsRelativeUrlPath(request.HttpPath.value_or(std::string())))
        return Tasker<>::Error<GatewayRespondInfo>(std::make_exception_ptr(GatewayError::GatewayParamError()));
    StatePtr state = m_State;
    return Awaitable::Create<GatewayRespondInfo>(
        [state, request = std::move(request)](std::shared_ptr<IAwaiter<GatewayRespondInfo>> awaiter) {
            // The host is looked up at the await and not at the call, so a host chosen or dropped
            // in between is taken into account.
            if (state->Host) return Send(state, request, *state->Host, awaiter);
            if (request.HttpPath == std::optional<std::string>(kPingPath)) {
                // A ping never probes; without a host there is nowhere to send it.
                GatewayError error = GatewayError::GatewayRequestFailed();
                error.SubMsg = "no gateway host is chosen";
                return awaiter->OnError(std::make_exception_ptr(error));
            }
            // Requests that arrive while no host is chosen share one race, and each is sent on its
            // own once the race is won.
            Probe(state)->Await(OneShot<std::string>(
                [state, request, awaiter](const std::string& host) { Send(state, request, host, awaiter); },
                [state, request, awaiter](std::exception_ptr error) {
                    if (auto statistics = NetworkStatistics::Get()) {
                        // The request never reached a host, so it is entered with an empty host
                        // name and at once marked as failed.
                        const std::string traceId = statistics->StartDistribute(request, std::string());
                        if (!traceId.empty()) statistics->DistributeFailed(traceId, error);
                    }
                    state->Host.reset();
                    awaiter->OnError(error);
                }));
        },
        Awaitable::AwaitableFlags::TryCaught);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
