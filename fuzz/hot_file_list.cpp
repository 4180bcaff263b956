// The hot-update list "files.bin" as a server sends it: gzip or plain text,
// read as the hot-update check reads it (Decode, TryParse), then compared
// against an empty local list and scanned against an empty patch folder.
// A list that parses must only name files inside the patch folder and the
// version folders on the server; nothing may be written while reading it.

#include "FuzzSupport.h"

#include "startup/launch/HotFileListDiff.h"
#include "startup/launch/HotFileListParser.h"
#include "startup/launch/HotFileListPaths.h"
#include "startup/launch/HotFileListScan.h"

#include <span>
#include <string>

namespace {

constexpr const char* kCdnVersion = "1.0.0";
constexpr const char* kRemotePrefix = "client/";

const Fuzz::ScratchFolder& PatchFolder() {
    static const Fuzz::ScratchFolder folder("hot_file_list");
    return folder;
}

void CheckList(const Launch::HotFileList& list) {
    const Fuzz::ScratchFolder& patch = PatchFolder();
    for (const Launch::HotFileInfo& entry : list) {
        Fuzz::Check(Launch::HotFileListPaths::CheckPath(entry.Path).empty(), "a listed path passes the path check");
        Fuzz::Check(Launch::HotFileListPaths::CheckVersion(entry.Version).empty(), "a listed version passes its check");
        Fuzz::Check(entry.ByteSize >= 0, "a listed size is not negative");
        Fuzz::Check(list.Find(entry.Path) == &entry, "a path is listed once");
    }
    const Launch::HotFileListDiff::Result diff =
        Launch::HotFileListDiff::Compare(list, Launch::HotFileList{}, patch.Path(), kCdnVersion);
    // A name the file system refuses (a segment past its length limit) ends the update with the reason.
    if (!diff.ok()) {
        Fuzz::Check(diff.downloads.empty(), "a refused list downloads nothing");
        return;
    }
    Fuzz::Check(diff.downloads.size() == list.Count(), "every entry of a new list is downloaded");
    for (const auto& file : diff.downloads) {
        Fuzz::Check(patch.Holds(file->FilePath), "a download's target lies inside the patch folder");
        Fuzz::Check(patch.Holds(file->TempFilePath), "a partial file lies inside the patch folder");
        Fuzz::Check(file->DownloadPath.rfind(kRemotePrefix, 0) == 0, "a download comes from the client folder");
        Fuzz::Check(file->DownloadPath.find("/../") == std::string::npos, "a download path never climbs");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngineLog();
    PatchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Launch::HotFileListParser::DecodedText decoded = Launch::HotFileListParser::Decode({data, size});
    std::string why;
    const std::optional<Launch::HotFileList> list = Launch::HotFileListParser::TryParse(decoded.text, &why);
    if (list) {
        Fuzz::Check(why.empty(), "a list that parsed has no error");
        CheckList(*list);
    } else {
        Fuzz::Check(!why.empty(), "a refused list says why");
    }

    Launch::HotFileListScan::Options scan;
    scan.patchRoot = PatchFolder().Path();
    scan.checkMd5 = true;
    scan.checkSize = true;
    const Launch::HotFileListScan::Result found = Launch::HotFileListScan::Run(decoded.text, scan);
    Fuzz::Check(!found.missing || !found.reason.empty(), "a missing file is named");
    Fuzz::Check(PatchFolder().Empty(), "reading a list writes nothing");
    return 0;
}
