/*
 * Writes and extracts zip archives one entry at a time on the calling thread. The UnzipFile
 * overloads differ in where the bytes come from; they create the destination, then pass a
 * ZipArchive to one entry loop that stops at the first entry it cannot write. Compress over a file
 * list and Zip feed a ZipWriter through ZipFile and ZipDirectory, which build entry names from a
 * parent path and the last path component. Unwritable entries and unreadable sources come back as
 * false, while a damaged archive leaves as an exception.
 */
#include "foundation/zipping/SharpZip.h"

#include "foundation/io/OSPath.h"
#include "foundation/saving/FileUtility.h"
#include "foundation/zipping/ArchivePaths.h"
#include "foundation/zipping/CompressionStart.h"
#include "foundation/zipping/ExtractTarget.h"
#include "foundation/zipping/ZipArchive.h"

#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Debug.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Zipping {

namespace fs = std::filesystem;
using ArchivePaths::IsDirectory;
using ArchivePaths::IsFile;

namespace {

constexpr const char* kAll = "*";

// Being noreturn, it lets the stubs below do without a return statement whatever their return
// type.
[[noreturn]] void NotImplemented() { throw System::Exception(SharpZip::NotImplementedText); }

// Entries are stamped with the moment they are added, not with the source file's own modification
// time.
std::time_t Now() { return static_cast<std::time_t>(System::Clock::UtcNowSeconds()); }

void LogFailedFile(const std::string& what) { KilnEngine::Debug::LogError("SharpZip.UnzipFile> " + what); }

// An empty path counts as success, because a bare file name has no folder part to create. `error`
// is filled only when the answer is false.
bool CreateFolder(const std::string& path, std::string& error) {
    std::error_code ec;
    if (path.empty() || fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // Looked up again, so that a path which is still no folder after a call without an error
    // counts as a failure.
    if (ec || !fs::is_directory(path, ec)) {
        error = "cannot create folder " + path + ": " + (ec ? ec.message() : "a file is in the way");
        return false;
    }
    return true;
}

// The entry loop shared by the three UnzipFile overloads. Write failures are
// answered with false; reader failures throw out of here.
bool UnzipEntries(ZipArchive& archive, const std::string& destination, const std::optional<std::string>& password) {
    archive.SetPassword(password);
    const int64_t count = archive.EntryCount();
    for (int64_t i = 0; i < count; ++i) {
        const std::string name = archive.EntryName(i);
        if (name.empty()) continue;
        std::string error;
        // A name that resolves outside the destination ends the whole extraction here; entries
        // already written stay on disk.
        auto target = ExtractTarget::TryResolve(destination, name, &error);
        if (!target) {
            LogFailedFile(error);
            return false;
        }
        if (ExtractTarget::IsFolderEntry(name)) {
            if (!CreateFolder(*target, error)) {
                LogFailedFile(error);
                return false;
            }
            continue;
        }
        // An archive may list a file without an entry for its folder, so the parent is made first:
        // "a/b/c.txt" needs "a/b". The || runs ExtractEntry only when that worked, and `error`
        // holds the text of whichever step failed.
        if (!CreateFolder(fs::path(*target).parent_path().string(), error) ||
            !archive.ExtractEntry(i, *target, SharpZip::CopyBufferSize, &error)) {
            LogFailedFile("cannot write zip entry '" + name + "': " + error);
            return false;
        }
    }
    return true;
}

// Runs before the archive is opened, so the folder exists even if opening then throws. Failure
// here is an exception, unlike a folder that fails inside the entry loop, which gives false.
void CreateDestination(const std::string& destination) {
    std::string error;
    if (!CreateFolder(destination, error)) throw System::IOException("SharpZip.UnzipFile: " + error);
}

// "maps/a/b.txt" gives "maps/a"; a name without a slash gives an empty parent, which puts the
// entry at the archive's root.
std::string FolderPart(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// symlink_status looks at the link itself, where status would follow it to the target. A path that
// cannot be examined counts as no link.
bool IsSymlink(const std::string& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

} // namespace

bool SharpZip::AddFile(const std::string&, const std::string&) { NotImplemented(); }
bool SharpZip::AddFiles(const std::string&, const std::vector<std::string>&) { NotImplemented(); }
bool SharpZip::Compress(const std::string&, const std::string&, bool) { NotImplemented(); }
bool SharpZip::Compress(const std::vector<std::string>&, const std::string&, bool) { NotImplemented(); }
std::vector<uint8_t> SharpZip::Compress(const std::vector<uint8_t>&) { NotImplemented(); }
std::vector<uint8_t> SharpZip::Decompress(const std::vector<uint8_t>&, int, int) { NotImplemented(); }
std::string SharpZip::Compress(const std::string&) { NotImplemented(); }
std::vector<uint8_t> SharpZip::Decompress(const std::vector<uint8_t>&) { NotImplemented(); }
std::string SharpZip::Decompress(const std::string&) { NotImplemented(); }
bool SharpZip::DeleteFile(const std::string&, const std::string&) { NotImplemented(); }
bool SharpZip::ExtractToFile(const std::string&, const std::string&, const std::string&, bool) { NotImplemented(); }

bool SharpZip::ExtractToDirectory(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                                  bool) {
    return UnzipFile(archiveFileName, destinationDirectoryName, std::nullopt);
}

bool SharpZip::ExtractToDirectory(const std::vector<uint8_t>& input, const std::string& destinationDirectoryName,
                                  bool) {
    return UnzipFile(input, destinationDirectoryName, std::nullopt);
}

bool SharpZip::Compress(const std::string& sourceDirectoryName, const std::vector<std::string>& sourceFileNames,
                        const std::string& archiveFileName, bool overwrite) {
    const auto kept = CompressionStart::FilesOfList(sourceDirectoryName, sourceFileNames, archiveFileName,
                                                    overwrite, "SharpZip.Compress: ");
    if (!kept) return false;
    ZipWriter writer(archiveFileName, CompressionLevel, std::nullopt);
    for (const auto& [name, file] : *kept) {
        // ZipFile appends the file's last component itself, so only the folder part goes in: for
        // "maps/a.txt" that is "maps".
        if (!ZipFile(file, FolderPart(name), writer)) {
            writer.Finish();
            return false;
        }
    }
    writer.Finish();
    return true;
}

std::string SharpZip::PathCombine(const std::vector<std::string>& paths) {
    std::string joined;
    for (const std::string& part : paths) {
        if (part.empty()) continue;
        // The separator goes in only once something precedes it, so an empty parent and "a.txt"
        // give "a.txt" with no leading slash.
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return System::IO::OSPath::ToForwardSlashes(joined);
}

std::string SharpZip::NormalizePath(const std::string& path) {
    return System::StringUtil::ToLowerInvariant(System::IO::OSPath::ToForwardSlashes(path));
}

bool SharpZip::UnzipFile(std::istream* inputStream, const std::string& destinationDirectoryName,
                         const std::optional<std::string>& password) {
    if (inputStream == nullptr || destinationDirectoryName.empty()) return false;
    // The reader needs the central directory at the end, so the stream is read whole first.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(*inputStream)),
                                     std::istreambuf_iterator<char>());
    const bool readFailed = inputStream->bad();
    // Only a std::ifstream is closed, and before the throw below, so that it is released on that
    // path as well. Any other stream type is left as it is.
    if (auto* file = dynamic_cast<std::ifstream*>(inputStream)) file->close();
    if (readFailed) throw System::IOException("SharpZip.UnzipFile: the input stream failed while reading");
    CreateDestination(destinationDirectoryName);
    // The folder exists by now and the answer is true, whereas the byte overload turns empty input
    // down with false before touching the disk.
    if (bytes.empty()) return true; // an empty stream holds no entries
    ZipArchive archive = ZipArchive::OpenBytes(bytes);
    return UnzipEntries(archive, destinationDirectoryName, password);
}

bool SharpZip::UnzipFile(const std::vector<uint8_t>& input, const std::string& destinationDirectoryName,
                         const std::optional<std::string>& password) {
    if (input.empty() || destinationDirectoryName.empty()) return false;
    CreateDestination(destinationDirectoryName);
    ZipArchive archive = ZipArchive::OpenBytes(input);
    return UnzipEntries(archive, destinationDirectoryName, password);
}

bool SharpZip::UnzipFile(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                         const std::optional<std::string>& password) {
    if (!IsFile(archiveFileName)) throw System::FileNotFoundException("SharpZip.UnzipFile: archive not found: " + archiveFileName);
    if (destinationDirectoryName.empty()) return false;
    CreateDestination(destinationDirectoryName);
    ZipArchive archive = ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Read);
    return UnzipEntries(archive, destinationDirectoryName, password);
}

bool SharpZip::Zip(const std::vector<std::string>& paths, const std::string& archiveFileName,
                   const std::optional<std::string>& password) {
    if (paths.empty() || archiveFileName.empty()) return false;
    ZipWriter writer(archiveFileName, CompressionLevel, password);
    for (const std::string& path : paths) {
        // Stays true for a path that is neither folder nor file, so a list of only such paths
        // still reaches the final Finish and returns true.
        bool added = true;
        if (IsDirectory(path)) {
            added = ZipDirectory(path, "", writer);
        } else if (IsFile(path)) {
            added = ZipFile(path, "", writer);
        }
        if (!added) {
            writer.Finish();
            return false;
        }
    }
    writer.Finish();
    return true;
}

bool SharpZip::ZipDirectory(const std::string& path, const std::string& parentPath, ZipWriter& writer) {
    // Names grow with the recursion: "/data/maps" with an empty parent becomes "maps", and its
    // subfolder "a" then becomes "maps/a".
    const std::string name = PathCombine({parentPath, ArchivePaths::LastComponent(path)});
    std::vector<std::string> subfolders;
    try {
        writer.PutDirectory(name + "/", Now());
        const auto files = FileUtility::ListFiles(path, kAll, false);
        if (!files) return false;
        for (const std::string& file : *files) ZipFile(file, name, writer);
        const auto dirs = FileUtility::ListDirs(path, std::nullopt, false);
        if (!dirs) return false;
        // Copied out so the recursion runs outside the try; each level catches and logs its own
        // exceptions.
        subfolders = *dirs;
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogError("SharpZip.ZipDirectory> " + path + ", Error:" + e.what());
        return false;
    }
    for (const std::string& subfolder : subfolders) {
        // A linked folder could lead back up the tree; it is not followed.
        if (IsSymlink(subfolder)) continue;
        if (!ZipDirectory(subfolder, name, writer)) return false;
    }
    return true;
}

bool SharpZip::ZipFile(const std::string& path, const std::string& parentPath, ZipWriter& writer) {
    try {
        // Opening the file first shows that it can be read before the writer is asked to add it.
        // IsFile is checked too, since some platforms let a folder be opened as a stream.
        std::ifstream probe(path, std::ios::binary);
        if (!probe.is_open() || !IsFile(path)) return false;
        writer.PutFile(PathCombine({parentPath, ArchivePaths::LastComponent(path)}), path, Now());
        return true;
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogError("SharpZip.ZipFile> " + path + ", Error:" + e.what());
        return false;
    }
}

} // namespace Zipping
