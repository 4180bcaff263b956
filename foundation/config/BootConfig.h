#pragma once
// BootConfig: the boot scene's settings component. Its fields are serialized
// settings: in the client they come from the boot file's JSON object, whose
// member names are the field names below (local_configs included). When it
// wakes it copies them into AppConst (time-outs raised to their floors,
// the bundle modes forced on by update mode) and applies the local
// configuration of its region (AppConst::ResetRemoteConf). The launcher reads
// AppConst when it wakes, so this component must wake first.
// Install ConfigServices before it wakes, so the configuration reads the
// saved settings. ForceReviewMode, TestDouyinDiamondPay and _selectSrvSimulate have no reader.
// Not visible to Lua.

#include "foundation/config/RemoteConfig.h"
#include "foundation/helper/WebGLPlatform.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The serialized fields, in declaration order, with their construction defaults.
struct BootConfigFields {
    static constexpr int32_t kDefaultRegionId = 1;
    static constexpr int32_t kDefaultDnsTimeoutMillis = 3000;
    static constexpr int32_t kDefaultHttpRequestTimeoutMillis = 4000;
    static constexpr int32_t kDefaultHttpReadWriteTimeoutMillis = 7000;

    std::optional<std::string> branch = std::string("master");
    std::optional<std::string> build_timestamp;
    WebGLPlatform webglPlatform = WebGLPlatform::Origin;
    bool multi_region_mode = false;
    int32_t region_id = kDefaultRegionId;
    bool httpdns_mode = false;
    std::optional<std::string> httpdns_region = std::string();
    bool update_mode = false;
    bool lua_bundle_mode = false;
    bool res_bundle_mode = false;
    int32_t dns_timeout_millis = kDefaultDnsTimeoutMillis;
    int32_t http_request_timeout_millis = kDefaultHttpRequestTimeoutMillis;
    int32_t http_readwrite_timeout_millis = kDefaultHttpReadWriteTimeoutMillis;
    std::optional<std::vector<std::string>> whitelist;
    bool ForceReviewMode = false;
    bool TestDouyinDiamondPay = false;
    std::optional<std::string> developLogicSrv;
    bool luaEncrypt = false;
    bool abEncrypt = false;
    bool isReleaseBuild = false;
    bool _selectSrvSimulate = false;
    bool webglHasPcAssets = false;
    std::optional<std::string> _cdnVersionMapping;
    std::optional<RemoteConfigList> local_configs;
    // Base64 of the Ed25519 public key of signed hot-update lists; null or empty: unsigned (development).
    std::optional<std::string> hotfiles_public_key;
};

class BootConfig : public KilnEngine::MonoBehaviour, public BootConfigFields {
public:
    static constexpr const char* TypeName = "BootConfig";

    BootConfig() = default;
    explicit BootConfig(BootConfigFields fields) : BootConfigFields(std::move(fields)) {}
    BootConfig(const BootConfig&) = default;

    // The fields of a boot file's JSON object: members missing or null keep
    // their defaults, unknown members are ignored, a value of the wrong type
    // is a System::FormatException naming its member.
    static BootConfigFields ReadFields(const nlohmann::ordered_json& settings);
    // Reads the fields first (nothing is added when they don't read), then
    // adds the component with them to `go`, where it wakes at once when `go`
    // is active.
    static KilnEngine::Ref<BootConfig> AddTo(const KilnEngine::Ref<KilnEngine::SceneObject>& go,
                                             const nlohmann::ordered_json& settings);

    void Awake() override;
};

template <>
struct System::Json::Schema<BootConfigFields> {
    static constexpr const char* Name = "BootConfig";
    static auto Fields() {
        using F = BootConfigFields;
        return std::tuple{
            Field("branch", &F::branch),
            Field("build_timestamp", &F::build_timestamp),
            Field("webglPlatform", &F::webglPlatform),
            Field("multi_region_mode", &F::multi_region_mode),
            Field("region_id", &F::region_id),
            Field("httpdns_mode", &F::httpdns_mode),
            Field("httpdns_region", &F::httpdns_region),
            Field("update_mode", &F::update_mode),
            Field("lua_bundle_mode", &F::lua_bundle_mode),
            Field("res_bundle_mode", &F::res_bundle_mode),
            Field("dns_timeout_millis", &F::dns_timeout_millis),
            Field("http_request_timeout_millis", &F::http_request_timeout_millis),
            Field("http_readwrite_timeout_millis", &F::http_readwrite_timeout_millis),
            Field("whitelist", &F::whitelist),
            Field("ForceReviewMode", &F::ForceReviewMode),
            Field("TestDouyinDiamondPay", &F::TestDouyinDiamondPay),
            Field("developLogicSrv", &F::developLogicSrv),
            Field("luaEncrypt", &F::luaEncrypt),
            Field("abEncrypt", &F::abEncrypt),
            Field("isReleaseBuild", &F::isReleaseBuild),
            Field("_selectSrvSimulate", &F::_selectSrvSimulate),
            Field("webglHasPcAssets", &F::webglHasPcAssets),
            Field("_cdnVersionMapping", &F::_cdnVersionMapping),
            Field("local_configs", &F::local_configs),
            Field("hotfiles_public_key", &F::hotfiles_public_key)};
    }
};
