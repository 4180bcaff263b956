/*
 * Plugs the configuration into the seams that lower parts call through. Install registers the
 * asset types and hands each seam a small adapter; Reset undoes the same four steps. The two
 * adapters defined here hold no state: they ask the channel record or AppConst on each call, so a
 * later change there shows without another Install.
 */
#include "foundation/config/ConfigServices.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/ConfigAssetTypes.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/config/seams/SavedSettings.h"
#include "foundation/manager/SaveManagerSavedSettings.h"
#include "foundation/seams/ChannelBucket.h"
#include "foundation/seams/ServerTimeSettings.h"

#include <memory>

namespace {

using namespace Foundation::Seams;

class ChannelRecordBucket final : public IChannelBucket {
public:
    std::string OssBucket() const override {
        const auto channel = RuntimeChannelInfo::current();
        // A channel file without a bucket would put every remote path under "<platform>/".
        if (!channel->ossBucket || channel->ossBucket->empty()) return RuntimeChannelInfo::kDefaultOssBucket;
        return *channel->ossBucket;
    }
};

class AppConstServerTime final : public IServerTimeSettings {
public:
    std::vector<std::string> TimeServers() const override {
        // The interface has no null answer, so a configuration without time servers becomes an
        // empty list.
        return AppConst::TimeServer().value_or(std::vector<std::string>{});
    }
    void SetUtcNow(int32_t unixSeconds) override { AppConst::set_UtcNow(unixSeconds); }
};

} // namespace

void ConfigServices::Install() {
    ConfigAssetTypes::Register();
    ChannelBucket::Set(std::make_shared<ChannelRecordBucket>());
    SavedSettings::Set(std::make_shared<Manager::SaveManagerSavedSettings>());
    ServerTimeSettings::Set(std::make_shared<AppConstServerTime>());
}

// Keep this in step with Install, or a seam would hold its adapter after a test ends.
void ConfigServices::Reset() {
    ConfigAssetTypes::Unregister();
    ChannelBucket::Reset();
    SavedSettings::Reset();
    ServerTimeSettings::Reset();
}
