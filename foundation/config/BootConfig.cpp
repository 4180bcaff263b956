/*
 * Parses the boot settings into a plain field struct, hands that to the component, and on waking
 * overwrites AppConst's compiled defaults with it. The copy runs before the region's local
 * configuration is applied, because that last step selects from the list stored here.
 */
#include "foundation/config/BootConfig.h"

#include "foundation/config/AppConst.h"

#include <algorithm>

BootConfigFields BootConfig::ReadFields(const nlohmann::ordered_json& settings) {
    return System::Json::FromJson<BootConfigFields>(settings);
}

KilnEngine::Ref<BootConfig> BootConfig::AddTo(const KilnEngine::Ref<KilnEngine::SceneObject>& go,
                                              const nlohmann::ordered_json& settings) {
    BootConfigFields fields = ReadFields(settings);
    // The fields go in with the constructor because Awake can run inside this call; filled in
    // later, they would miss the copy into AppConst.
    return go->AddComponent<BootConfig>(std::move(fields));
}

void BootConfig::Awake() {
    AppConst::Branch = branch;
    AppConst::BuildTimestamp = build_timestamp;
    AppConst::webglPlatform = webglPlatform;
    AppConst::MultiRegionMode = multi_region_mode;
    AppConst::CDNMappingVersion = _cdnVersionMapping;
    // Simulated server selection is an editor tool: never on in a player.
    AppConst::SelectSrvSimulate = false;
    AppConst::HttpDnsMode = httpdns_mode;
    AppConst::HttpDnsRegion = httpdns_region;
    AppConst::UpdateMode = update_mode;
    AppConst::LuaBundleMode = update_mode || lua_bundle_mode;
    AppConst::ResBundleMode = update_mode || res_bundle_mode;
    // A dns_timeout_millis of 500 becomes 1000 and the default 3000 stays, so zero or negative
    // settings also end at the floor.
    AppConst::DnsTimeoutMillis = std::max(dns_timeout_millis, AppConst::kMinDnsTimeoutMillis);
    AppConst::HttpRequestTimeoutMillis = std::max(http_request_timeout_millis, AppConst::kMinHttpRequestTimeoutMillis);
    AppConst::HttpReadWriteTimeoutMillis =
        std::max(http_readwrite_timeout_millis, AppConst::kMinHttpReadWriteTimeoutMillis);
    AppConst::Whitelist = whitelist;
    AppConst::RemoteConfigs = local_configs;
    AppConst::DevelopLogicSrvName = developLogicSrv;
    AppConst::IsReleaseBuild = isReleaseBuild;
    AppConst::IsLuaEncrypt = luaEncrypt;
    AppConst::IsAbEncrypt = abEncrypt;
    AppConst::IsWebGlHasPcAssets = webglHasPcAssets;
    AppConst::HotFilesPublicKey = hotfiles_public_key;

    // Keep this after the RemoteConfigs assignment, or the region would be looked up in the
    // previous list.
    AppConst::ResetRemoteConf(region_id);
}
