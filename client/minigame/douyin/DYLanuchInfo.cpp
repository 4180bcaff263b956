/*
 * Passes each launch-record read straight to the host linked in DYSdk and keeps no copy, so the
 * object is stateless and one instance serves as well as another. Text reads go through TextOf and
 * default to nullopt; yes/no reads go through FlagOf and default to false.
 */
#include "client/minigame/douyin/DYLanuchInfo.h"

#include "client/minigame/douyin/DYSdk.h"

namespace Sdk::DouYin {

using Text = DYLanuchInfo::Text;

namespace {
// Text is named explicitly because the default is std::nullopt, whose own type could not stand for
// the reply.
Text TextOf(const char* operation, const HostArgs& args = {}) {
    return DYSdk::Link().Ask<Text>(operation, args, std::nullopt);
}
bool FlagOf(const char* operation, const HostArgs& args = {}) { return DYSdk::Link().Ask(operation, args, false); }
} // namespace

// The key travels as the single argument and the host does the lookup. Nothing is checked here, so
// an empty key is passed on too.
Text DYLanuchInfo::TryGetQuery(const std::string& key) const { return TextOf("DYLanuchInfo.TryGetQuery", {key}); }
Text DYLanuchInfo::TryGetReference(const std::string& key) const {
    return TextOf("DYLanuchInfo.TryGetReference", {key});
}
Text DYLanuchInfo::GetExtraData(const std::string& key) const { return TextOf("DYLanuchInfo.GetExtraData", {key}); }
bool DYLanuchInfo::HasQuery(const std::string& key) const { return FlagOf("DYLanuchInfo.HasQuery", {key}); }
bool DYLanuchInfo::HasReference(const std::string& key) const { return FlagOf("DYLanuchInfo.HasReference", {key}); }
bool DYLanuchInfo::HasExtraData(const std::string& key) const { return FlagOf("DYLanuchInfo.HasExtraData", {key}); }
Text DYLanuchInfo::GetScene() const { return TextOf("DYLanuchInfo.GetScene"); }
Text DYLanuchInfo::GetLaunchFrom() const { return TextOf("DYLanuchInfo.GetLaunchFrom"); }
Text DYLanuchInfo::GetLocation() const { return TextOf("DYLanuchInfo.GetLocation"); }
Text DYLanuchInfo::GetShareTicket() const { return TextOf("DYLanuchInfo.GetShareTicket"); }
Text DYLanuchInfo::GetGroupId() const { return TextOf("DYLanuchInfo.GetGroupId"); }
Text DYLanuchInfo::GetPath() const { return TextOf("DYLanuchInfo.GetPath"); }
Text DYLanuchInfo::GetSubScene() const { return TextOf("DYLanuchInfo.GetSubScene"); }
bool DYLanuchInfo::GetIsSticky() const { return FlagOf("DYLanuchInfo.GetIsSticky"); }

} // namespace Sdk::DouYin
