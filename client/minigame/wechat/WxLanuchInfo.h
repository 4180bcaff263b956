#pragma once
// Sdk.Wechat.WxLanuchInfo: the WeChat host's launch record, as
// WXSdk.GetLaunchInfo gives it (null on the Android build, where the
// operations give their defaults too). Each operation asks WXSdk's host by
// "WxLanuchInfo.<operation>". Main thread only.

#include <optional>
#include <string>

namespace Sdk::Wechat {

class WxLanuchInfo {
public:
    using Text = std::optional<std::string>;

    Text TryGetQuery(const std::string& key) const;
    bool HasQuery(const std::string& key) const;
    double GetScene() const;
    Text GetShareTicket() const;
    bool HasChatType() const;
    double GetChatType() const;
    Text GetRefAppId() const;
    Text GetRefExtraData(const std::string& key) const;
    bool HasRefExtraData(const std::string& key) const;
    Text GetLiveStreamerOpenId() const;
    Text GetLiveFeedId() const;
};

} // namespace Sdk::Wechat
