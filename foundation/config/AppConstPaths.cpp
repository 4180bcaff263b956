// AppConst's local folders and remote paths. Every name that can come from
// outside is resolved inside its folder (OSPath::TryCombineInside), so a
// downloaded list can't make the client read or write elsewhere.

#include "foundation/config/AppConst.h"

#include "foundation/helper/Util.h"
#include "foundation/io/OSPath.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

using System::IO::OSPath;

std::string PersistentFolder(const char* caller) {
    std::string folder = KilnEngine::Application::persistentDataPath();
    // An empty folder would put the files at the file-system root.
    if (folder.empty()) {
        throw System::InvalidOperationException(std::string(caller) +
                                                ": the persistent data folder is not configured");
    }
    return folder;
}

// The folder part of a forward-slash path, or nullopt at the top.
std::optional<std::string> ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    return path.substr(0, slash);
}

// `name` as a relative path inside `folder` ("" keeps it relative), or an
// ArgumentException that names the caller.
std::string Inside(std::string_view folder, std::string_view name, const char* caller) {
    std::string error;
    std::optional<std::string> combined = OSPath::TryCombineInside(folder, name, &error);
    if (!combined) throw System::ArgumentException(std::string(caller) + ": " + error);
    return *combined;
}

std::string PlatformFolder() {
    return Helper::Util::GetOssBuncketPlatformName(KilnEngine::Application::platform(), AppConst::webglPlatform);
}

} // namespace

std::string AppConst::AppBundlePatchPath() {
    if (s_AppBundlePatchPath) return *s_AppBundlePatchPath;
    std::string path;
    if (KilnEngine::Application::isEditor() && !UpdateMode) {
        // <folder holding the project>/patch/<branch>/<version>/<platform>, shared by checkouts.
        const std::string dataPath = OSPath::ToForwardSlashes(KilnEngine::Application::dataPath());
        std::optional<std::string> project = ParentOf(dataPath);
        std::optional<std::string> beside = project ? ParentOf(*project) : std::nullopt;
        if (!beside) {
            throw System::InvalidOperationException("AppConst.AppBundlePatchPath: the data folder \"" + dataPath +
                                                    "\" has no folder above its project");
        }
        const std::string branch = Branch && !Branch->empty() ? "/" + *Branch : std::string();
        path = *beside + "/" + BundlePath + branch + "/" + KilnEngine::Application::version() + "/" +
               PlatformFolder();
    } else {
        path = PersistentFolder("AppConst.AppBundlePatchPath") + "/" + BundlePath;
    }
    s_AppBundlePatchPath = path;
    return path;
}

namespace {
// The saved-settings reader also runs on a pool worker (the hot-update list),
// so the lazily filled configuration folder is read and filled under a lock.
std::mutex s_BaseConfigPathLock;
} // namespace

void AppConst::InitBaseDir() {
    {
        std::lock_guard<std::mutex> guard(s_BaseConfigPathLock);
        s_BaseConfigPath = OSPath::Combine(PersistentFolder("AppConst.InitBaseDir"), BaseConfigDir);
    }
    AppBundlePatchPath();
}

std::string AppConst::GetBaseConfPath(std::string_view file) {
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(s_BaseConfigPathLock);
        if (!s_BaseConfigPath || s_BaseConfigPath->empty()) {
            // Saved settings may be read before the launcher wakes.
            s_BaseConfigPath = OSPath::Combine(PersistentFolder("AppConst.GetBaseConfPath"), BaseConfigDir);
        }
        folder = *s_BaseConfigPath;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw System::IOException("AppConst.GetBaseConfPath: can't create \"" + folder + "\": " + error.message());
    }
    if (file.empty()) return folder;
    return Inside(folder, file, "AppConst.GetBaseConfPath");
}

std::string AppConst::GetAppPatchBundleFilePath(std::string_view file) {
    return Inside(AppBundlePatchPath(), file, "AppConst.GetAppPatchBundleFilePath");
}

std::string AppConst::GetLocalBundleFilePath(std::string_view file) {
    std::string patched = Inside(AppBundlePatchPath(), file, "AppConst.GetLocalBundleFilePath");
    std::error_code error;
    if (std::filesystem::is_regular_file(patched, error)) return patched;
    // The packaged location may be a URL on web builds: join, don't resolve.
    return KilnEngine::Application::streamingAssetsPath() + "/" + Inside("", file, "AppConst.GetLocalBundleFilePath");
}

std::string AppConst::RemotePath(std::string_view file, const char* caller) {
    return std::string(kRemoteRootFolder) + "/" + Branch.value_or(std::string()) + "/" + PlatformFolder() + "/" +
           Inside("", file, caller);
}

std::string AppConst::GetPrimaryConfDownloadPath(std::string_view file) {
    return RemotePath(file, "AppConst.GetPrimaryConfDownloadPath");
}

std::string AppConst::GetVerFileDownloadPath(std::string_view file) {
    return RemotePath(file, "AppConst.GetVerFileDownloadPath");
}
