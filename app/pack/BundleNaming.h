#pragma once
// BundleNaming: the bundle an asset path goes to, by the rule the client's
// asset mapping reads it back with (startup/assets/AssetbundleMapping):
// the path's folder (before the last "/"), lower-cased, + ".ab"; for a
// single-file folder, folder + "/" + the lower-cased file name without its
// extension + ".ab". "UI/Icons/Back.png" -> "ui/icons.ab", or
// "ui/icons/back.ab" when "UI/Icons" is a single-file folder. Paths are
// relative to the content folder and use "/".

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace App::Pack {

class BundleNaming {
public:
    static constexpr std::string_view kBundleExtension = ".ab";

    BundleNaming() = default;
    // Folder names as the settings list them; compared lower-case.
    explicit BundleNaming(const std::vector<std::string>& singleFileFolders);

    std::string BundleFor(std::string_view assetPath) const;
    bool IsSingleFileFolder(std::string_view folder) const;

    // The folder part of a path ("" for a bare name).
    static std::string_view FolderOf(std::string_view path);

private:
    std::unordered_set<std::string> m_SingleFileFolders;
};

} // namespace App::Pack
