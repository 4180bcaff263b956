#pragma once
// AppConst: the client shell's one global configuration, read by every other
// part. Its values come in three layers, later ones overriding earlier ones:
//   1. the compiled defaults below;
//   2. the boot scene's BootConfig fields, copied when that component wakes,
//      with the local region configurations it carries (ResetRemoteConf);
//   3. at run time the version record (RemoteVer) and the primary
//      configuration of the region (RemoteConf, applied with
//      RemoteConfig::ToRemoteConf) that the launcher fetches.
//
// Nullable texts and lists are std::optional (the Lua game tells nil from an
// empty text); the records are shared by reference, as the Lua game sees them.
// Properties are a getter X() and, where writable, set_X(value). Every
// configuration switch reads the current configuration and gives the neutral
// value (false, null, the record's default time-out) while none is held.
//
// Names that come from outside (downloaded lists) never leave their folder:
// the local and remote path builders refuse absolute names and names whose
// ".." climbs out, with System::ArgumentException.
//
// The bundle key material and the GetRealKey constant are build settings
// (BuildSecrets.h); they are never logged and not visible to Lua.
//
// Main thread only; nothing is locked.

#include "foundation/config/RemoteConfig.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/helper/WebGLPlatform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class AppConst {
public:
    using StringSet = std::unordered_set<std::string>;

    // ---- Compile-time constants ----
    static constexpr int32_t UI_DESIGN_WIDTH = 750;
    static constexpr int32_t UI_DESIGN_HEIGHT = 1334;
    static constexpr const char* LuaDir = "Lua";
    // The Lua bridge run time's own Lua sources (a build setting).
#ifdef KILN_TOLUA_DIR
    static constexpr const char* ToLuaDir = KILN_TOLUA_DIR;
#else
    static constexpr const char* ToLuaDir = "ToLua/Lua";
#endif
    static constexpr const char* BundleExtName = ".ab";
    static constexpr const char* BundlePath = "patch";
    static constexpr const char* LuaBundleDir = "lua";
    static constexpr const char* HotInfoFileName = "files.bin";
    static constexpr const char* PrimaryConfFileName = "primary_conf.bin";
    static constexpr const char* ReviewPrimaryConfFileName = "primary_conf_review.bin";
    static constexpr const char* TestPrimaryConfFileName = "primary_conf_test.bin";
    static constexpr const char* VerFileName = "version.bin";
    static constexpr const char* ReviewVerFileName = "version_review.bin";
    static constexpr const char* TestVerFileName = "version_test.bin";
    static constexpr const char* BaseConfigDir = "conf";
    static constexpr int32_t BuildNumber = 6;

    // Compiled defaults of the fields below.
    static constexpr const char* kDefaultBranch = "test";
    static constexpr int32_t kDefaultDnsTimeoutMillis = 3000;
    static constexpr int32_t kDefaultHttpRequestTimeoutMillis = 5000;
    static constexpr int32_t kDefaultHttpReadWriteTimeoutMillis = 20000;
    // Floors applied to the boot file's time-outs.
    static constexpr int32_t kMinDnsTimeoutMillis = 1000;
    static constexpr int32_t kMinHttpRequestTimeoutMillis = 2000;
    static constexpr int32_t kMinHttpReadWriteTimeoutMillis = 4000;
    // Characters of each code that make up the bundle key.
    static constexpr size_t kBundleKeyHalfLength = 8;
    // Preference key of the web build's device id.
    static constexpr const char* kWebglDeviceIdKey = "webgl_kiln_device_id";
    static constexpr const char* kRemoteRootFolder = "client";
    static constexpr const char* kAbroadLanguageCode = "en";
    static constexpr const char* kHomeLanguageCode = "zh-cn";

    // ---- Static fields (declaration order) ----
    static inline bool UpdateMode = false;
    static inline bool LuaBundleMode = false;
    static inline bool ResBundleMode = false;
    static inline bool MultiRegionMode = false;
    static inline bool HttpDnsMode = false;
    static inline std::optional<std::string> HttpDnsRegion;
    static inline std::optional<std::string> Branch = std::string(kDefaultBranch);
    static inline bool IsWebGlHasPcAssets = false;
    static inline std::optional<std::string> CDNMappingVersion;
    static inline WebGLPlatform webglPlatform = WebGLPlatform::Origin;
    static inline std::optional<std::string> BuildTimestamp;
    static inline int32_t DnsTimeoutMillis = kDefaultDnsTimeoutMillis;
    static inline int32_t HttpRequestTimeoutMillis = kDefaultHttpRequestTimeoutMillis;
    static inline int32_t HttpReadWriteTimeoutMillis = kDefaultHttpReadWriteTimeoutMillis;
    static inline std::optional<RemoteConfigList> RemoteConfigs;
    static inline std::optional<std::vector<std::string>> Whitelist;
    static inline std::optional<std::vector<std::string>> BossList;
    static inline int32_t MainThreadId = 0;
    static inline bool SelectSrvSimulate = false;
    static inline bool IsBossMode = false;
    static inline std::optional<std::string> DevelopLogicSrvName;
    static inline bool IsReleaseBuild = false;
    // Not visible to Lua.
    static inline bool IsLuaEncrypt = false;
    static inline bool IsAbEncrypt = false;
    static inline bool TestDouyinDiamondPay = false;
    static inline bool IsProtocolAccepted = false;
    // Base64 of the raw 32-byte Ed25519 key that signs the hot-update list
    // ("files.bin.sig"); null or empty: lists are not checked (development).
    static inline std::optional<std::string> HotFilesPublicKey;
    // Set by InitBaseDir.
    static inline std::optional<std::string> s_BaseConfigPath;

    // The current version record. It starts as a record for the running
    // application's version (made on first read, since the application's
    // facts are configured after static start-up); null is allowed.
    static std::shared_ptr<RemoteVersion> RemoteVer();
    static void set_RemoteVer(std::shared_ptr<RemoteVersion> value);

    // ---- The current configuration ----
    static std::shared_ptr<RemoteConfig> RemoteConf();
    // Also drops the login-server and sorted-address caches.
    static void set_RemoteConf(std::shared_ptr<RemoteConfig> value);
    // Applies the local configuration of a region: nothing for regionId <= 0 or
    // no local list; the only one whatever its region; else the first with
    // that region, or the first of the list.
    static void ResetRemoteConf(int32_t regionId);

    static bool IsBuildForAbroad();
    static bool AdMode();
    static bool CanSkipGuide();
    static bool PayMode();
    static bool ReportMode();
    static bool DebugMode();
    // Writes through, and switches the debug log panel and the SDK logger.
    static void set_DebugMode(bool value);
    static bool DevelopMode();
    static void set_DevelopMode(bool value);
    static bool GMMode();
    static bool GuideMode();
    static bool SdkMode();
    static int32_t DownloadNoSpeedTimeoutMillis();
    static int32_t DownloadRequestTimeoutMillis();
    static int32_t DownloadReadWriteTimeoutMillis();
    static std::optional<std::string> BugReportURL();
    static std::optional<std::string> BuyCheckUrl();
    static std::optional<std::string> OutNoticeAddr();
    static std::optional<std::string> CommunityAddr();
    static std::optional<std::string> PlaybackAddr();
    static std::optional<std::string> SocialBucket();
    static std::optional<std::string> SocialEndpoint();
    static std::optional<std::string> SocialServer();
    static void set_SocialServer(std::optional<std::string> value);
    static std::optional<std::string> SocialVideoAddr();
    static std::optional<std::string> UIDSaveAddr();
    static std::optional<std::string> VideoAddr();
    static std::optional<std::vector<std::string>> WebAddr();
    static std::optional<std::vector<std::string>> TimeServer();

    // ---- Version record views ----
    static std::optional<std::string> RemoteHotVer();
    static std::optional<std::string> UpgradeAddr();
    static bool IsReviewing();
    static bool IsWhitelistTesting();
    // The saved version record (null when none is saved).
    static std::shared_ptr<RemoteVersion> GetLocalVersion();

    // ---- Region choice ----
    static bool CanResetRegion();
    static int32_t RegionId();
    static void set_RegionId(int32_t value);
    static int32_t RecentRegionId();
    // Values <= 0 are ignored.
    static void set_RecentRegionId(int32_t value);
    static int32_t GetRegionIdByUID(std::string_view uid);
    static void SetRegionIdByUID(std::string_view uid, int32_t regionId);
    static bool RegionExists(int32_t regionId);

    // ---- Derived lists ----
    // From login_server "a#b;c;d#e": a, c, d, a#b, d#e (once per configuration).
    static const std::vector<std::string>& LoginServers();
    // The stored order, else a copy of the current web_addr.
    static const std::vector<std::string>& SortedWebAddr();
    static void set_SortedWebAddr(std::optional<std::vector<std::string>> value);

    // ---- White and boss lists ----
    // Entry "name:device" contributes "device", an entry without ':' itself.
    static const StringSet& BosslistSet();
    // Kept unless the new set is non-null and non-empty.
    static void set_BosslistSet(const std::optional<StringSet>& value);
    static const StringSet& WhitelistSet();
    static void set_WhitelistSet(const std::optional<StringSet>& value);
    // Exact, case-sensitive; false for an empty id. Stores the result in IsBossMode.
    static bool IsInBosslist(std::string_view uId);
    static bool IsInWhitelist(std::string_view deviceId);

    // ---- Server time ----
    // The server's unix seconds once synchronised, else the local clock's.
    static int32_t UtcNow();
    static void set_UtcNow(int32_t value);
    // As UtcNow in milliseconds (64-bit product).
    static int64_t UtcNowMillis();

    // ---- Keys ----
    // The bundle decryption key: 8 characters of each code, built on every
    // read. Not visible to Lua; never log it.
    static std::string AbSxsd();
    // Byte i of the UTF-8 text XOR byte (i mod 8) of the build's digit
    // constant, read back as UTF-8 (ill-formed bytes become U+FFFD).
    static std::string GetRealKey(std::string_view encryptKey);

    // ---- Misc ----
    // CDNMappingVersion when not empty, else the application's version.
    static std::string GetHotfixCNDVersionName();
    // "en" when IsBuildForAbroad, else "zh-cn".
    static std::string GetDefaultLanguageCode();
    // The web build's device id, made (a random GUID) and stored on first use.
    static std::string GetWebglDeviceId();
    static std::string GetWebGlCDNStreamingAssetURL();

    // ---- Local folders ----
    // <persistent data>/patch (computed once); in the editor without
    // UpdateMode a folder beside the project. Not visible to Lua.
    static std::string AppBundlePatchPath();
    // s_BaseConfigPath = <persistent data>/conf, and AppBundlePatchPath.
    static void InitBaseDir();
    // Creates the folder when missing; the folder for an empty name.
    static std::string GetBaseConfPath(std::string_view file);
    static std::string GetAppPatchBundleFilePath(std::string_view file);
    // The patch copy when it exists, else the packaged one.
    static std::string GetLocalBundleFilePath(std::string_view file);

    // ---- Remote paths (relative to a web address) ----
    // "client/<Branch>/<platform folder>/<file>".
    static std::string GetPrimaryConfDownloadPath(std::string_view file);
    static std::string GetVerFileDownloadPath(std::string_view file);

    // Every field and cache back to the compiled defaults (tests).
    static void ResetForTests();

private:
    static std::string BCode1();
    static std::string BCodeBackup();
    static std::string RemotePath(std::string_view file, const char* caller);
    static StringSet BuildEntrySet(const std::optional<std::vector<std::string>>& entries);

    static inline std::shared_ptr<RemoteVersion> s_RemoteVer;
    static inline bool s_RemoteVerMade = false;
    static inline std::shared_ptr<RemoteConfig> s_RemoteConfig = std::make_shared<RemoteConfig>();
    static inline std::optional<std::vector<std::string>> s_LoginServers;
    static inline std::optional<std::vector<std::string>> s_SortedWebAddr;
    static inline int32_t s_UtcNow = 0;
    static inline std::optional<StringSet> s_BosslistSet;
    static inline std::optional<StringSet> s_WhitelistSet;
    static inline std::optional<std::string> s_AppBundlePatchPath;
};
