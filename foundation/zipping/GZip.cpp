/*
 * Packs and unpacks data in two forms: GZipCodec streams for byte buffers and Base64 text, and
 * ZipArchive files for the calls that take paths. The path calls filter their sources first, then
 * open an archive, add, delete or extract entries, and close it when they have changed it. Calls
 * that find nothing to work on answer false. Errors during packing, editing and ExtractToFile
 * reach the caller as exceptions, while both ExtractToDirectory forms log them and answer false.
 */
#include "foundation/zipping/GZip.h"

#include "foundation/saving/FileUtility.h"
#include "foundation/zipping/ArchivePaths.h"
#include "foundation/zipping/CompressionStart.h"
#include "foundation/zipping/ExtractTarget.h"
#include "foundation/zipping/GZipCodec.h"

#include "kiln/base/Base64.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Debug.h"

#include <filesystem>
#include <span>
#include <system_error>

namespace Zipping {

namespace fs = std::filesystem;
using ArchivePaths::ExistsAtAll;
using ArchivePaths::IsDirectory;
using ArchivePaths::IsFile;

namespace {

// Handed to ExtractEntry by both the folder and the single-file extraction.
constexpr size_t kExtractChunk = 64 * 1024;
constexpr const char* kEveryFile = "*.*";

// Valid text is copied unchanged. Anything else is decoded code point by code point and encoded
// again, so Decompress can return different bytes from those that were compressed when the input
// was not UTF-8.
std::string ValidUtf8(std::string_view bytes) {
    if (System::Text::IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    System::Text::ForEachCodePoint(bytes, [&](char32_t cp) { System::Text::AppendUtf8(text, cp); });
    return text;
}

void CreateFolder(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return;
    fs::create_directories(path, ec);
    // Both tests are needed: the first catches a failed creation, the second a path that is still
    // no folder although no error was reported.
    if (ec || !fs::is_directory(path)) {
        throw System::IOException("cannot create folder " + path + ": " + (ec ? ec.message() : "a file is in the way"));
    }
}

} // namespace

std::vector<uint8_t> GZip::Compress(const std::vector<uint8_t>& input) { return GZipCodec::Compress(input); }

std::vector<uint8_t> GZip::Decompress(const std::vector<uint8_t>& input) { return GZipCodec::Decompress(input); }

std::vector<uint8_t> GZip::Decompress(const std::vector<uint8_t>& buffer, int index, int count) {
    // The order matters: index is checked before it is subtracted, so the unsigned difference
    // can't wrap, and no sum is formed that could overflow. In a 10-byte buffer, index 4 with
    // count 7 is refused because only 6 bytes remain, while index 10 with count 0 passes as an
    // empty range.
    if (index < 0 || count < 0 || static_cast<size_t>(index) > buffer.size() ||
        static_cast<size_t>(count) > buffer.size() - static_cast<size_t>(index)) {
        throw System::ArgumentOutOfRangeException("GZip.Decompress: range [" + std::to_string(index) + ", +" +
                                                  std::to_string(count) + ") lies outside the " +
                                                  std::to_string(buffer.size()) + "-byte buffer");
    }
    return GZipCodec::Decompress(std::span<const uint8_t>(buffer).subspan(static_cast<size_t>(index),
                                                                           static_cast<size_t>(count)));
}

// Compressed bytes are not text, so they travel as Base64; the string form of Decompress undoes
// both steps in reverse.
std::string GZip::Compress(const std::string& input) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    return System::Base64::Encode(GZipCodec::Compress(std::span<const uint8_t>(bytes, input.size())));
}

std::string GZip::Decompress(const std::string& input) {
    auto bytes = System::Base64::Decode(input);
    if (!bytes) throw System::FormatException("GZip.Decompress: the text is not Base64");
    const std::vector<uint8_t> plain = GZipCodec::Decompress(*bytes);
    return ValidUtf8(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

bool GZip::AddFile(const std::string& archiveFileName, const std::string& fileName) {
    return AddFiles(archiveFileName, std::vector<std::string>{fileName});
}

// Skips names that are not regular files and answers true if at least one was left to add. The
// filter runs before the archive is opened, so a call with nothing to add doesn't touch it.
bool GZip::AddFiles(const std::string& archiveFileName, const std::vector<std::string>& fileNames) {
    if (!IsFile(archiveFileName) || fileNames.empty()) return false;
    std::vector<std::string> kept;
    for (const std::string& name : fileNames) {
        if (IsFile(name)) kept.push_back(name);
    }
    if (kept.empty()) return false;
    ZipArchive archive = ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Update);
    // Only the last component is kept: "a/x.txt" and "b/x.txt" both ask for the entry name
    // "x.txt".
    for (const std::string& file : kept) archive.AddFile(ArchivePaths::LastComponent(file), file);
    archive.Close();
    return true;
}

bool GZip::Compress(const std::string& sourcePath, const std::string& archiveFileName, bool overwrite) {
    return Compress(std::vector<std::string>{sourcePath}, archiveFileName, overwrite);
}

bool GZip::Compress(const std::vector<std::string>& sourcePaths, const std::string& archiveFileName,
                    bool overwrite) {
    // An empty source list stops before MakeRoom and leaves an old archive alone. With a non-empty
    // list the old archive is deleted here, even if no source turns out to exist.
    if (sourcePaths.empty() || !CompressionStart::MakeRoom(archiveFileName, overwrite, "")) return false;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // Paths that are neither a folder nor a regular file are left out without an error. Folders
    // are written before single files, whatever the order in the list.
    for (const std::string& path : sourcePaths) {
        if (IsDirectory(path)) {
            folders.push_back(path);
        } else if (IsFile(path)) {
            files.push_back(path);
        }
    }
    if (folders.empty() && files.empty()) return false;

    ZipArchive archive = ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Create);
    for (const std::string& folder : folders) {
        // "a/b/data" is archived as "data/...": names start at the folder's own name.
        const fs::path absolute = fs::absolute(fs::path(folder)).lexically_normal();
        // Made absolute first so that "." has a name too: in "/x/data" it becomes "/x/data/",
        // whose last component is "data".
        const std::string folderName = ArchivePaths::LastComponent(absolute.generic_string());
        // Gives the folder an entry of its own, so it is in the archive even with no files below
        // it.
        archive.AddDirectory(folderName + "/");
        const auto below = FileUtility::ListFiles(folder, kEveryFile, true);
        if (!below) throw System::IOException("GZip.Compress: cannot list " + folder);
        for (const std::string& file : *below) {
            // Compares with the folder as the caller wrote it, not the absolute form, so the
            // listed paths must begin with that same text. From "a/b/data", the file
            // "a/b/data/ui/x.png" gives "ui/x.png" and is stored as "data/ui/x.png".
            auto name = ArchivePaths::NameBelow(folder, file);
            // Throws instead of skipping, so that no listed file goes missing from the archive
            // unnoticed.
            if (!name) throw System::IOException("GZip.Compress: " + file + " is not below " + folder);
            archive.AddFile(folderName + "/" + *name, file);
        }
    }
    for (const std::string& file : files) archive.AddFile(ArchivePaths::LastComponent(file), file);
    archive.Close();
    return true;
}

// Here entries are named by their path below the source folder, without the folder's own name in
// front: "res/ui/a.png" from "res" is stored as "ui/a.png".
bool GZip::Compress(const std::string& sourceDirectoryName, const std::vector<std::string>& sourceFileNames,
                    const std::string& archiveFileName, bool overwrite) {
    const auto kept =
        CompressionStart::FilesOfList(sourceDirectoryName, sourceFileNames, archiveFileName, overwrite, "");
    if (!kept) return false;
    ZipArchive archive = ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Create);
    for (const auto& [name, file] : *kept) archive.AddFile(name, file);
    archive.Close();
    return true;
}

// True means the archive was there and could be processed; an entry that isn't found is no
// failure.
bool GZip::DeleteFile(const std::string& archiveFileName, const std::string& entryName) {
    if (!IsFile(archiveFileName)) return false;
    ZipArchive archive = ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Update);
    if (auto index = archive.Locate(entryName)) archive.Delete(*index);
    archive.Close();
    return true;
}

// Works in two passes over the same indexes: the first resolves every name into targets, the
// second writes, so targets[i] belongs to entry i. A failed write throws and leaves the entries
// already written in place.
void GZip::ExtractFiles(ZipArchive& archive, const std::string& destinationDirectoryName, bool overwrite) {
    const int64_t count = archive.EntryCount();
    // Every name is checked before anything is written, so a hostile archive leaves no trace.
    std::vector<std::string> targets;
    targets.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const std::string name = archive.EntryName(i);
        std::string refusal;
        auto target = ExtractTarget::TryResolve(destinationDirectoryName, name, &refusal);
        if (!target) throw System::IOException(refusal);
        targets.push_back(std::move(*target));
    }
    for (int64_t i = 0; i < count; ++i) {
        const std::string name = archive.EntryName(i);
        const std::string& target = targets[static_cast<size_t>(i)];
        if (ExtractTarget::IsFolderEntry(name)) {
            CreateFolder(target);
            continue;
        }
        // An existing target is skipped, not reported, so the call can succeed without having
        // written every entry. A dangling link counts as existing.
        if (!overwrite && ExistsAtAll(target)) continue;
        // An archive need not list its folders, so the parent is made for each file.
        CreateFolder(fs::path(target).parent_path().string());
        std::string error;
        if (!archive.ExtractEntry(i, target, kExtractChunk, &error)) {
            throw System::IOException("cannot write zip entry '" + name + "': " + error);
        }
    }
}

// A missing archive answers false without a log line; failures past that point are logged.
bool GZip::ExtractToDirectory(const std::string& archiveFileName, const std::string& destinationDirectoryName,
                              bool overwrite) {
    if (!IsFile(archiveFileName)) return false;
    try {
        // Made before the archive is opened, so an archive that can't be opened may still leave a
        // new, empty folder behind.
        CreateFolder(destinationDirectoryName);
        ZipArchive archive = ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Read);
        ExtractFiles(archive, destinationDirectoryName, overwrite);
        return true;
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogError("GZip.ExtractToDirectory> " + archiveFileName + " -> " +
                                    destinationDirectoryName + ", Error:" + e.what());
        return false;
    }
}

bool GZip::ExtractToDirectory(const std::vector<uint8_t>& input, const std::string& destinationDirectoryName,
                              bool overwrite) {
    if (input.empty()) return false;
    try {
        CreateFolder(destinationDirectoryName);
        ZipArchive archive = ZipArchive::OpenBytes(input);
        ExtractFiles(archive, destinationDirectoryName, overwrite);
        return true;
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogError("GZip.ExtractToDirectory> <bytes> -> " + destinationDirectoryName +
                                    ", Error:" + e.what());
        return false;
    }
}

// The caller chooses the target path, so the entry name serves only for the lookup and is not
// checked as a path. An existing target without overwrite, or an unknown entry, answers false; a
// failed write throws.
bool GZip::ExtractToFile(const std::string& archiveFileName, const std::string& entryName,
                         const std::string& destinationFileName, bool overwrite) {
    if (!IsFile(archiveFileName)) return false;
    if (ExistsAtAll(destinationFileName) && !overwrite) return false;
    ZipArchive archive = ZipArchive::Open(archiveFileName, ZipArchive::OpenMode::Read);
    auto index = archive.Locate(entryName);
    if (!index) return false;
    // The entry's data replaces the old file in one rename, so a failure keeps it.
    std::string error;
    if (!archive.ExtractEntry(*index, destinationFileName, kExtractChunk, &error)) {
        throw System::IOException("GZip.ExtractToFile: cannot write entry '" + entryName + "': " + error);
    }
    return true;
}

} // namespace Zipping
