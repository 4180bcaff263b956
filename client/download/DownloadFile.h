#pragma once
// Networking::DownloadFile: one file of a hot-update batch. It owns the
// resume offset (how much of the partial file is already there) and the
// final move of the partial file into place.
//
// Shared (std::shared_ptr) between the caller, who builds the batch and
// reads the offsets, and the downloader's workers, which update SeekOffset
// while a batch runs; read it only while no batch runs with the file.
//
// Md5 carries the expected digest (hex, any letter case): the downloader
// checks it on its workers before anything is moved into place, and a file
// that does not match never replaces its target. Empty skips the check.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Networking {

class DownloadFile {
public:
    static constexpr const char* kSeekOffsetCatchLog = "DownloadFile.GetSeekOffset, Exception:{0}";
    static constexpr const char* kSizeError = "Download bytes size error. this.SeekOffset:{0}, this.FileBytes:{1}";
    static constexpr const char* kTempFileMissing = "Temp file not exist.";
    static constexpr const char* kMoveCatchLog = "DownloadFile.Move, Exception:{0}";
    // SeekOffset before it was measured.
    static constexpr int64_t kNotMeasured = -1;

    // Path relative to a mirror address.
    std::string DownloadPath;
    // Where the finished file goes.
    std::string FilePath;
    // The partial file.
    std::string TempFilePath;
    // Expected size in bytes.
    int64_t FileBytes = 0;
    // Bytes already in the partial file; kNotMeasured until measured.
    int64_t SeekOffset = kNotMeasured;
    // Expected MD5 (hex); empty: not checked.
    std::string Md5;

    DownloadFile() = default;
    DownloadFile(std::string downloadPath, std::string filePath, std::string tempFilePath, int64_t fileBytes,
                 std::string md5 = {});

    // A file whose target is `relativePath` inside `folder` and whose partial
    // file is `partialFileName` in the target's folder. Names from outside
    // (downloaded lists) that would land outside the folder, and partial
    // names that are not a plain file name, give null with the reason in
    // *error.
    static std::shared_ptr<DownloadFile> CreateInside(std::string_view folder, std::string_view relativePath,
                                                      std::string_view partialFileName, std::string downloadPath,
                                                      int64_t fileBytes, std::string md5, std::string* error = nullptr);

    // Measures the resume offset once: the partial file's length when it
    // is at most FileBytes; a longer partial file is deleted (offset 0).
    // Later calls return the stored value. Failures go to the catch log
    // (kSeekOffsetCatchLog) and leave 0.
    int64_t GetSeekOffset();

    // Moves the partial file over the target (one rename, so the old target
    // stays whole until the new one is in place). False with the reason when
    // SeekOffset is not FileBytes (kSizeError), the partial file is missing
    // (kTempFileMissing) or the move fails (kMoveCatchLog, also to the catch log).
    bool Move(std::string& error);

    // Why the downloader must refuse this record, or empty: a path that is
    // empty, holds a NUL or a ".." segment, the same path for both files, or
    // a negative size.
    std::string Validate() const;
};

} // namespace Networking
