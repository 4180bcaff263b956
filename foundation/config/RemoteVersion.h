#pragma once
// RemoteVersion: the version record the version check fetches (and the copy
// saved for the next start). Its JSON member names are its field names.
//
// IsReviewing: the version under store review is this application's.
// IsWhitelistTesting: test mode is on and this device is whitelisted (by
// its unique identifier, its SDK device id in SDK mode, or on web builds its
// stored web device id); a device that is not whitelisted turns test_mode
// off for good, so the answer stays the same for the rest of the run. It
// lives in RemoteVersionWhitelist.cpp, above AppConst, which holds records.

#include "foundation/config/SharedRecordJson.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RemoteVersion {
public:
    static constexpr const char* TypeName = "RemoteVersion";
    static constexpr const char* kInitialHotVersion = "0";
    static constexpr const char* kInitialConfigVersion = "0";

    // Every field empty (what parsing starts from).
    RemoteVersion() = default;
    // app_ver = version, hot_ver = cfg_ver = "0".
    explicit RemoteVersion(std::optional<std::string> version);
    RemoteVersion(const RemoteVersion&) = default;
    RemoteVersion& operator=(const RemoteVersion&) = default;
    virtual ~RemoteVersion() = default;

    std::optional<std::string> app_ver;
    std::optional<std::string> hot_ver;
    std::optional<std::string> cfg_ver;
    std::optional<std::string> review_ver;
    bool test_mode = false;
    std::optional<std::string> upgrade_addr;
    std::optional<std::vector<std::string>> whitelist;
    std::optional<std::vector<std::string>> bosslist;
    int32_t noticeType = 0;

    bool IsReviewing() const;
    // Not const: a negative answer is written back into test_mode.
    bool IsWhitelistTesting();

    std::shared_ptr<RemoteVersion> Clone() const;
    // Indented JSON; the type name when the record can't be written.
    virtual std::string ToString() const;
};

KILN_JSON_SCHEMA(RemoteVersion, KeepDefault, Field("app_ver", &RemoteVersion::app_ver),
                 Field("hot_ver", &RemoteVersion::hot_ver), Field("cfg_ver", &RemoteVersion::cfg_ver),
                 Field("review_ver", &RemoteVersion::review_ver), Field("test_mode", &RemoteVersion::test_mode),
                 Field("upgrade_addr", &RemoteVersion::upgrade_addr),
                 Field("whitelist", &RemoteVersion::whitelist), Field("bosslist", &RemoteVersion::bosslist),
                 Field("noticeType", &RemoteVersion::noticeType));
