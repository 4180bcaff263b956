/*
 * Reads the launch record from the host one value at a time through WXSdk's link. Nothing is
 * stored, so each call asks again and all instances are interchangeable. Without a host, texts
 * come back as nullopt, flags as false and numbers as 0.
 */
#include "client/minigame/wechat/WxLanuchInfo.h"

#include "client/minigame/wechat/WXSdk.h"

namespace Sdk::Wechat {

namespace {
// T comes from the fallback for flags and numbers. Text has to be named by the caller, because
// std::nullopt has a type of its own.
template <class T>
T Ask(const char* operation, const HostArgs& args, T fallback) {
    return WXSdk::Link().Ask<T>(operation, args, std::move(fallback));
}
} // namespace

using Text = WxLanuchInfo::Text;

Text WxLanuchInfo::TryGetQuery(const std::string& key) const {
    return Ask<Text>("WxLanuchInfo.TryGetQuery", {key}, std::nullopt);
}
bool WxLanuchInfo::HasQuery(const std::string& key) const { return Ask("WxLanuchInfo.HasQuery", {key}, false); }
// The fallback is written 0.0 because a plain 0 would make T an int.
double WxLanuchInfo::GetScene() const { return Ask("WxLanuchInfo.GetScene", {}, 0.0); }
Text WxLanuchInfo::GetShareTicket() const { return Ask<Text>("WxLanuchInfo.GetShareTicket", {}, std::nullopt); }
bool WxLanuchInfo::HasChatType() const { return Ask("WxLanuchInfo.HasChatType", {}, false); }
double WxLanuchInfo::GetChatType() const { return Ask("WxLanuchInfo.GetChatType", {}, 0.0); }
Text WxLanuchInfo::GetRefAppId() const { return Ask<Text>("WxLanuchInfo.GetRefAppId", {}, std::nullopt); }
Text WxLanuchInfo::GetRefExtraData(const std::string& key) const {
    return Ask<Text>("WxLanuchInfo.GetRefExtraData", {key}, std::nullopt);
}
bool WxLanuchInfo::HasRefExtraData(const std::string& key) const {
    return Ask("WxLanuchInfo.HasRefExtraData", {key}, false);
}
Text WxLanuchInfo::GetLiveStreamerOpenId() const {
    return Ask<Text>("WxLanuchInfo.GetLiveStreamerOpenId", {}, std::nullopt);
}
Text WxLanuchInfo::GetLiveFeedId() const { return Ask<Text>("WxLanuchInfo.GetLiveFeedId", {}, std::nullopt); }

} // namespace Sdk::Wechat
