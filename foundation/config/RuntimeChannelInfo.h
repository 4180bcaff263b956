#pragma once
// RuntimeChannelInfo: the packaged channel record, the file "channel.json"
// among the streaming assets: distribution channel, its upgrade address, the
// bucket of the remote file layout and the sub-channel.
//
// current() reads the file once, straight from the package (a blocking wait
// on a frame-driven request would stall the main thread), and keeps the
// record. A file that is missing, unreadable or not such a JSON object gives
// the fallback record: channel "ostrel_ios" on iOS and "ostrel_android"
// elsewhere, bucket "default", the rest null; nothing is reported.
// The Lua game reads the record and may construct records.

#include "kiln/base/Json.h"

#include <memory>
#include <optional>
#include <string>

class RuntimeChannelInfo {
public:
    static constexpr const char* kFileName = "channel.json";
    static constexpr const char* kIosChannelName = "ostrel_ios";
    static constexpr const char* kDefaultChannelName = "ostrel_android";
    static constexpr const char* kDefaultOssBucket = "default";

    std::optional<std::string> channelName;
    std::optional<std::string> upgradeUrl;
    std::optional<std::string> ossBucket;
    std::optional<std::string> subName;

    // The record, loaded on first use.
    static std::shared_ptr<RuntimeChannelInfo> current();
    // The record an unreadable file gives on the running platform.
    static RuntimeChannelInfo Fallback();
    // Forgets the loaded record (tests).
    static void ResetForTests();

private:
    static inline std::shared_ptr<RuntimeChannelInfo> s_Current;
};

KILN_JSON_SCHEMA(RuntimeChannelInfo, KeepDefault, Field("channelName", &RuntimeChannelInfo::channelName),
                 Field("upgradeUrl", &RuntimeChannelInfo::upgradeUrl),
                 Field("ossBucket", &RuntimeChannelInfo::ossBucket), Field("subName", &RuntimeChannelInfo::subName));
