/*
 * Describes one file to download and handles its partial file on disk. CreateInside builds a
 * record from outside names and keeps both paths in the chosen folder, while Validate checks a
 * record however it was built. GetSeekOffset measures what is already on disk and stores it in
 * SeekOffset, and Move relies on that field having reached FileBytes before it renames the partial
 * file over the target.
 */
#include "client/download/DownloadFile.h"

#include "foundation/io/OSPath.h"
#include "foundation/seams/CatchLog.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"

#include <exception>
#include <filesystem>

namespace Networking {

namespace fs = std::filesystem;

namespace {

// Splits at both kinds of slash and compares whole segments, so "a/../b" and "a\.." match but
// "a..b" does not. The loop runs while start equals the size too, which lets an empty last segment
// end it normally.
bool HasParentSegment(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Returns the reason as text, or an empty string when the path passes. The NUL test matters
// because system calls would end the path there and use a shorter one than was checked.
std::string CheckPath(const char* name, const std::string& path) {
    if (path.empty()) return std::string(name) + " is empty";
    if (path.find('\0') != std::string::npos) return std::string(name) + " holds a NUL";
    if (HasParentSegment(path)) return std::string(name) + " '" + path + "' holds a '..' segment";
    return {};
}

bool IsPlainFileName(std::string_view name) {
    // The set is given with its length of 3, since a plain literal would end at the NUL and leave
    // it out of the search.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) ==
                                                               std::string_view::npos;
}

} // namespace

DownloadFile::DownloadFile(std::string downloadPath, std::string filePath, std::string tempFilePath, int64_t fileBytes,
                           std::string md5)
    : DownloadPath(std::move(downloadPath)), FilePath(std::move(filePath)), TempFilePath(std::move(tempFilePath)),
      FileBytes(fileBytes), Md5(std::move(md5)) {}

std::shared_ptr<DownloadFile> DownloadFile::CreateInside(std::string_view folder, std::string_view relativePath,
                                                         std::string_view partialFileName, std::string downloadPath,
                                                         int64_t fileBytes, std::string md5, std::string* error) {
    std::string why;
    std::optional<std::string> target = System::IO::OSPath::TryCombineInside(folder, relativePath, &why);
    // A relative path that resolves to the folder itself passes the containment check, yet cannot
    // be a file target, so it is turned down separately.
    if (target && *target == System::IO::OSPath::ToForwardSlashes(folder)) {
        target.reset();
        why = System::Format("'{0}' names the folder itself, not a file in it", relativePath);
    }
    if (target && !IsPlainFileName(partialFileName)) {
        target.reset();
        why = System::Format("the partial file name '{0}' is not a plain file name", partialFileName);
    }
    if (!target) {
        if (error) *error = why;
        return nullptr;
    }
    // The partial file sits beside the target: "data/a/b.bin" with the partial name "b.part" gives
    // "data/a/b.part". Staying in one folder also keeps the later rename on one file system.
    const size_t slash = target->rfind('/');
    std::string partial = slash == std::string::npos ? std::string(partialFileName)
                                                     : target->substr(0, slash + 1) + std::string(partialFileName);
    if (error) error->clear();
    return std::make_shared<DownloadFile>(std::move(downloadPath), std::move(*target), std::move(partial), fileBytes,
                                          std::move(md5));
}

int64_t DownloadFile::GetSeekOffset() {
    if (SeekOffset >= 0) return SeekOffset;
    // Set before the disk is touched, so a missing file or a failure also counts as measured and
    // is not tried again.
    SeekOffset = 0;
    try {
        const fs::path partial(TempFilePath);
        if (fs::exists(partial)) {
            const auto length = static_cast<int64_t>(fs::file_size(partial));
            // With FileBytes 1000, a partial file of 400 resumes at 400 and one of 1000 counts as
            // complete, while one of 1200 is removed and the offset stays 0.
            if (length <= FileBytes) {
                SeekOffset = length;
            } else {
                fs::remove(partial);
            }
        }
    } catch (...) {
        SeekOffset = 0;
        Foundation::Seams::CatchLog::DoCatchLog(
            System::Format(kSeekOffsetCatchLog, System::DescribeException(std::current_exception())));
    }
    return SeekOffset;
}

bool DownloadFile::Move(std::string& error) {
    // An offset that was never measured is -1 and so fails against any valid size.
    if (SeekOffset != FileBytes) {
        error = System::Format(kSizeError, SeekOffset, FileBytes);
        return false;
    }
    try {
        const fs::path partial(TempFilePath);
        if (!fs::is_regular_file(partial)) {
            error = kTempFileMissing;
            return false;
        }
        const fs::path target(FilePath);
        if (target.has_parent_path()) fs::create_directories(target.parent_path());
        // rename replaces the target in one step: a crash leaves the old file or the new one.
        fs::rename(partial, target);
        error.clear();
        return true;
    } catch (...) {
        error = System::Format(kMoveCatchLog, System::DescribeException(std::current_exception()));
        Foundation::Seams::CatchLog::DoCatchLog(error);
        return false;
    }
}

std::string DownloadFile::Validate() const {
    if (std::string why = CheckPath("FilePath", FilePath); !why.empty()) return why;
    if (std::string why = CheckPath("TempFilePath", TempFilePath); !why.empty()) return why;
    // Checked after both paths have passed, because two empty paths would otherwise be reported as
    // equal rather than empty.
    if (FilePath == TempFilePath) return "FilePath and TempFilePath are the same file '" + FilePath + "'";
    if (FileBytes < 0) return "FileBytes " + std::to_string(FileBytes) + " is negative";
    return {};
}

} // namespace Networking
