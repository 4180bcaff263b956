#pragma once
// Launch::HotFileListDiff: what a new hot-update list asks of the patch folder.
// Each entry of the remote list whose path the local (saved) list lacks, or
// lists with another version, MD5 (exact text) or size, is to be downloaded:
// from the folder of its own version on the server into a partial file beside
// its target, the expected MD5 carried along so the downloader verifies it
// before anything is moved. Entries of the local list that the remote one no
// longer has have left it: their patch files are deleted.
//
// Nothing outside the patch folder is ever named: a list whose entry can't be
// placed inside it is refused whole before anything is deleted.
//
// Thread-safe (no state); DeleteDeparted touches the file system.

#include "client/download/DownloadFile.h"
#include "startup/launch/HotFileList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Launch {

class HotFileListDiff {
public:
    struct Result {
        std::vector<std::shared_ptr<Networking::DownloadFile>> downloads;
        // Paths of the local entries that left the list, in local order.
        std::vector<std::string> departed;
        // Why the lists can't be used (then nothing else is set).
        std::string error;

        bool ok() const noexcept { return error.empty(); }
    };

    static Result Compare(const HotFileList& remote, const HotFileList& local, const std::string& patchFolder,
                          const std::string& cdnVersion);

    // Deletes the patch file (or link) of each departed path when there is
    // one. A failure, or a path that would lead outside the folder, goes to
    // `report` with its reason and the next path follows. Folders stay.
    // Returns how many files went.
    static int DeleteDeparted(const std::vector<std::string>& departed, const std::string& patchFolder,
                              const std::function<void(const std::string& reason)>& report);
};

} // namespace Launch
