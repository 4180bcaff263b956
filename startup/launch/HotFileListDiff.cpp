/*
 * Works out what separates a new remote list from the saved local one, then clears away what the
 * new list dropped. Compare goes through the remote entries for downloads and afterwards through
 * the local ones for departed paths, and deletes nothing itself. DeleteDeparted takes those paths
 * later and resolves each again, because Compare passes them on unchecked.
 */
#include "startup/launch/HotFileListDiff.h"

#include "kiln/base/Exceptions.h"
#include "startup/launch/HotFileListPaths.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace Launch {

namespace {

namespace fs = std::filesystem;

// MD5s are compared as text, so a change of letter case alone makes the entry a download.
bool Unchanged(const HotFileInfo& remote, const HotFileInfo& local) {
    return remote.Version == local.Version && remote.Md5 == local.Md5 && remote.ByteSize == local.ByteSize;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

HotFileListDiff::Result HotFileListDiff::Compare(const HotFileList& remote, const HotFileList& local,
                                                 const std::string& patchFolder, const std::string& cdnVersion) {
    Result result;
    // Builds a fresh Result, so downloads gathered before the bad entry are dropped with it.
    auto refuse = [&](std::string why) {
        Result refused;
        refused.error = std::move(why);
        return refused;
    };
    for (const HotFileInfo& entry : remote) {
        const HotFileInfo* saved = local.Find(entry.Path);
        if (saved != nullptr && Unchanged(entry, *saved)) continue;

        std::string why;
        if (!HotFileListPaths::ResolveInside(patchFolder, entry.Path, &why)) return refuse(why);
        std::string downloadPath;
        // RemoteFilePath throws when either version is refused; the catch turns that into an error
        // result like the other refusals.
        try {
            downloadPath = HotFileListPaths::RemoteFilePath(cdnVersion, entry.Version, entry.Path);
        } catch (...) {
            return refuse(System::DescribeException(std::current_exception()));
        }
        const std::string partialName = HotFileListPaths::PartialFileName(cdnVersion, entry.Version, FileNameOf(entry.Path));
        std::shared_ptr<Networking::DownloadFile> file = Networking::DownloadFile::CreateInside(
            patchFolder, entry.Path, partialName, std::move(downloadPath), entry.ByteSize, entry.Md5, &why);
        if (!file) return refuse(why);
        result.downloads.push_back(std::move(file));
    }
    // Reached only once every remote entry has passed, so a refused list never yields a path to
    // delete.
    for (const HotFileInfo& entry : local) {
        if (!remote.Contains(entry.Path)) result.departed.push_back(entry.Path);
    }
    return result;
}

int HotFileListDiff::DeleteDeparted(const std::vector<std::string>& departed, const std::string& patchFolder,
                                    const std::function<void(const std::string& reason)>& report) {
    int deleted = 0;
    for (const std::string& path : departed) {
        std::string why;
        const std::optional<std::string> file = HotFileListPaths::ResolveInside(patchFolder, path, &why);
        if (!file) {
            if (report) report(why);
            continue;
        }
        std::error_code ec;
        // Looks at a link itself, not its target. The not_found test has to come before the ec
        // test, since a missing file may set ec as well and would then be reported as a failure.
        const fs::file_status status = fs::symlink_status(*file, ec);
        if (status.type() == fs::file_type::not_found) continue; // nothing there
        if (ec) {
            if (report) report("can't look at '" + *file + "': " + ec.message());
            continue;
        }
        // fs::remove would delete an empty folder, so folders are turned away first.
        if (fs::is_directory(status)) {
            if (report) report("'" + *file + "' is a folder, not a listed file");
            continue;
        }
        // False without an error means the file went away in the meantime: it is neither counted
        // nor reported.
        if (fs::remove(*file, ec)) {
            ++deleted;
        } else if (ec && report) {
            report("can't delete '" + *file + "': " + ec.message());
        }
    }
    return deleted;
}

} // namespace Launch
