#pragma once
// Sdk.DouYin.DYLanuchInfo: the Douyin host's launch record, as
// DYSdk.GetLaunchInfo gives it (null on the Android build, where the
// operations give their defaults too). Each operation asks DYSdk's host by
// "DYLanuchInfo.<operation>". Main thread only.

#include <optional>
#include <string>

namespace Sdk::DouYin {

class DYLanuchInfo {
public:
    using Text = std::optional<std::string>;

    Text TryGetQuery(const std::string& key) const;
    Text TryGetReference(const std::string& key) const;
    Text GetExtraData(const std::string& key) const;
    bool HasQuery(const std::string& key) const;
    bool HasReference(const std::string& key) const;
    bool HasExtraData(const std::string& key) const;
    Text GetScene() const;
    Text GetLaunchFrom() const;
    Text GetLocation() const;
    Text GetShareTicket() const;
    Text GetGroupId() const;
    Text GetPath() const;
    Text GetSubScene() const;
    bool GetIsSticky() const;
};

} // namespace Sdk::DouYin
