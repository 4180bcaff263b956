/*
 * Maps asset paths to bundle names, comparing and building everything in lower case, so paths that
 * differ only in case give the same bundle. The constructor lower-cases the single-file folders
 * once, and every lookup must lower-case its folder in the same way to match.
 */
#include "app/pack/BundleNaming.h"

#include "kiln/base/StringUtil.h"

namespace App::Pack {

BundleNaming::BundleNaming(const std::vector<std::string>& singleFileFolders) {
    for (const std::string& folder : singleFileFolders) m_SingleFileFolders.insert(System::StringUtil::ToLowerInvariant(folder));
}

std::string_view BundleNaming::FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool BundleNaming::IsSingleFileFolder(std::string_view folder) const {
    return m_SingleFileFolders.contains(System::StringUtil::ToLowerInvariant(folder));
}

std::string BundleNaming::BundleFor(std::string_view assetPath) const {
    const std::string folder = System::StringUtil::ToLowerInvariant(FolderOf(assetPath));
    std::string bundle = folder;
    if (m_SingleFileFolders.contains(folder)) {
        const size_t slash = assetPath.rfind('/');
        std::string_view file = slash == std::string_view::npos ? assetPath : assetPath.substr(slash + 1);
        // Cuts at the last dot only: "Back.old.png" in a single-file folder "UI/Icons" becomes
        // "ui/icons/back.old.ab".
        if (const size_t dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
        bundle += '/';
        bundle += System::StringUtil::ToLowerInvariant(file);
    }
    bundle += kBundleExtension;
    return bundle;
}

} // namespace App::Pack
