#pragma once
// NetworkRequestHelper: the gateway client's transport. It keeps the
// configured hosts in two ordered lists (first-choice routes and the "DCDN"
// fallback), chooses a host by racing a "ping" POST against every host of
// the first list at once (then of the fallback list when the whole first list
// failed), sends each gateway request to the chosen host as an HTTPS POST
// and forgets the host after any failed request, so the next one probes
// again.
//
//   auto router = NetworkRequestHelper::Instance();
//   router->init(config);
//   router->Distribute(request)->Await(awaiter);   // completes in a later frame
//
// Failures: no host answered the probe 904002; a failed exchange 904003 with
// the HTTP status as sub-code and the transport's text as sub-message; a
// caller's HTTP path that is not a relative URL path 904001 with nothing
// sent; anything else 2199999.
//
// Beyond the plain rules: requests that start while a probe runs wait for
// that probe instead of each racing every host; redirects are not followed
// (a 3xx answer fails: the bearer token never travels to another address);
// answers above kMaxAnswerBytes fail; a time-out of 0 or less means
// Config::DefaultRequestTimeOut (the engine's 0 would wait for ever).
//
// A persistent single component (MonoSingleton); its state lives apart from
// the component, so answers arriving after the component is gone do nothing
// harmful. Main thread only.

#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"
#include "sdk/core/records/GatewayRequestInfo.h"
#include "sdk/core/records/GatewayRespondInfo.h"
#include "sdk/core/tools/MonoSingleton.h"
#include "sdk/inprocess/net/GatewayRouteConfig.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

class NetworkRequestHelper : public MonoSingleton<NetworkRequestHelper> {
public:
    static constexpr const char* TypeName = "Quillon.BrennSDK.Native.Server.Svimpl.Net.NetworkRequestHelper";
    static constexpr const char* kPingPath = "ping";
    static constexpr const char* kNetTypeHttp = "HTTP";
    static constexpr const char* kNetTypeDcdn = "DCDN";
    static constexpr int kInitialTimeOut = 5;
    static constexpr size_t kMaxAnswerBytes = 16u * 1024u * 1024u;

    NetworkRequestHelper();
    // Lets go of a probe still in flight: its joiners' handlers hold the
    // state, which holds the probe. Its exchanges still answer the joiners
    // when they finish.
    ~NetworkRequestHelper() override;

    // Fills the two host lists (keys "host:port", in order, each once) and sets the time-out.
    void init(const Config& config);
    // The client address of the last answer that carried one; "" before.
    std::string GetClientIp() const;
    // The chosen host key; "" while none is chosen.
    std::string GetHost() const;
    // "HTTP" or "DCDN": the list the host was last chosen from.
    std::string GetNetProtocolType() const;
    static std::string GetURL(const std::string& host);

    // One gateway request; cold: each await selects a host (probing when none
    // is chosen), posts, and reports to the network statistics.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Services::GatewayRespondInfo>>
    Distribute(Services::GatewayRequestInfo request);
    // The route probe; its value is the chosen host key.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<std::string>> RouteManage();
    // One exchange with the given base address.
    std::shared_ptr<Brenn::Base::Api::IAwaitable<Services::GatewayRespondInfo>>
    Request(Services::GatewayRequestInfo request, std::string url);
    // The POST; completes the awaiter in a later frame.
    void UityHttpRequest(const Services::GatewayRequestInfo& request, const std::string& url,
                         const std::shared_ptr<Brenn::Base::Api::IAwaiter<Services::GatewayRespondInfo>>& awaiter);

    // A path of this URL's own: no scheme or authority, no "..", "?", "#",
    // backslash, control character or space.
    static bool IsRelativeUrlPath(std::string_view path);

    // Read-outs for tests and statistics.
    const std::vector<std::string>& HttpHosts() const;
    const std::vector<std::string>& DcdnHosts() const;
    int TimeOut() const;
    // Probes started since creation.
    int64_t ProbeCount() const;

    struct State;

private:
    std::shared_ptr<State> m_State;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
