#pragma once
// Marlo.SdkGatewayService: the platform's API gateway as the Lua game sees
// it (regions, the routing token, one forwarded request), through provider
// selection over DefaultProvider. Gateway failures of Distribute go to the
// catch log only, never to telemetry.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/records/RegionInfo.h"
#include "sdk/core/services/IGatewayService.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkGatewayService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    using Text = std::optional<std::string>;
    // (code, subCode, regions); never null, empty on failure.
    using RegionListCallback = System::Action<int, int, std::vector<std::string>>;
    // (code, subCode, response body); null on failure.
    using DistributeCallback = System::Action<int, int, std::optional<std::string>>;

    void CleanRegionCache();
    // A record: its id and name; no current region: 0 and null; failure: 0 and "".
    void GetCurrentRegion(int& regionId, Text& regionName);
    void GetRegionList(RegionListCallback callback);
    void SetGameRegionId(const Text& regionId);
    // `header` is a JSON object of texts; anything else answers (-1, -1, null) at once.
    void Distribute(const Text& body, const Text& header, const Text& httpPath, bool isOneWay,
                    const Text& servicePath, DistributeCallback callback);
    std::shared_ptr<Quillon::BrennSDK::Services::RegionInfo> GetRegionInfoByIp();
    Text GetCurrentTraefikToken();
    bool SetTraefikToken(const Text& token);

    // The debug line of a response: its length and envelope code, never the
    // body itself, which carries tokens.
    static std::string ResponseLine(const Text& body);

protected:
    SdkService<Quillon::BrennSDK::Services::IGatewayService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IGatewayService> GetProvider();

    SdkService<Quillon::BrennSDK::Services::IGatewayService> m_Service;
};

} // namespace Marlo
