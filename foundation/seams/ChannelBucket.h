#pragma once
// What the remote-folder helper needs of the packaged channel record
// (RuntimeChannelInfo.current): its bucket name. The channel-record step
// installs a source that reads the record; until then, and after Reset, the
// bucket is the record's own fallback, "default".

#include <memory>
#include <string>

namespace Foundation::Seams {

class IChannelBucket {
public:
    virtual ~IChannelBucket() = default;
    virtual std::string OssBucket() const = 0;
};

class ChannelBucket {
public:
    static constexpr const char* DefaultBucket = "default";

    static std::string OssBucket();
    // Null goes back to the default.
    static void Set(std::shared_ptr<IChannelBucket> source);
    static void Reset();
};

} // namespace Foundation::Seams
