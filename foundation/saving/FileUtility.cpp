/*
 * Copies, moves, lists, reads and deletes files and folders through std::filesystem, with one set
 * of helpers behind both the blocking and the background calls. The helpers return an error text
 * instead of logging it, so each public method can log under its own name. A tree copy has two
 * phases: PlanTreeCopy lists the source and works out the targets, then RunCopyStep makes the
 * parent folder and copies one file at a time. Background calls check the source on the caller's
 * thread, do the work inside RunOnWorker and hand results to DelegateManager through Post.
 */
#include "foundation/saving/FileUtility.h"

#include "foundation/io/OSPath.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/StringUtil.h"
#include "kiln/base/ThreadPool.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;
using KilnEngine::Debug;

namespace {

constexpr const char* kAllFiles = "*";
// Needs its own case in MatchesPattern: read as an ordinary wildcard it would demand a dot and
// miss a name like "README".
constexpr const char* kEveryName = "*.*";

// C++ has no managed stack trace; the operation name stands in for it.
std::string Trace(const char* operation) { return std::string("\n  at FileUtility.") + operation; }

void LogFailure(const char* prefix, const std::string& from, const std::string& to, const std::string& error,
                const char* operation) {
    Debug::LogError(std::string(prefix) + from + " -> " + to + ", Error:" + error + Trace(operation));
}

std::string Describe(const std::error_code& ec) { return ec.message(); }

// The error_code overload keeps a failed lookup from throwing; it simply counts as "not a file".
// Links are followed, so a link to a regular file passes.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool IsDir(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Looks at the entry itself without following links, so a link whose target is gone still counts
// as occupying the path.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Each returns the failure text, or nullopt on success.
std::optional<std::string> CopyOneFile(const std::string& src, const std::string& dst, bool overrided) {
    // This check gives the clearer message. With copy_options::none copy_file also refuses an
    // existing target, so a file that appears after the check still makes the copy fail.
    if (!overrided && Exists(dst)) return "the target file already exists: " + dst;
    std::error_code ec;
    const auto options = overrided ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    if (!fs::copy_file(src, dst, options, ec) || ec) return "copy " + src + " -> " + dst + ": " + Describe(ec);
    return std::nullopt;
}

std::optional<std::string> MoveOneFile(const std::string& src, const std::string& dst) {
    // Must come before the rename, which on POSIX systems replaces an existing target file without
    // an error.
    if (Exists(dst)) return "the target file already exists: " + dst;
    std::error_code ec;
    fs::rename(src, dst, ec);
    if (!ec) return std::nullopt;
    // Only the cross-volume error leads to the copy below; every other one is returned with the
    // source still in place.
    if (ec != std::errc::cross_device_link) return "move " + src + " -> " + dst + ": " + Describe(ec);
    // Another volume: copy, then drop the source only once the copy is whole.
    if (auto error = CopyOneFile(src, dst, false)) return error;
    // If the removal fails the move is reported as failed, although the finished copy stays at dst
    // beside the source.
    fs::remove(src, ec);
    if (ec) return "remove " + src + " after copying it: " + Describe(ec);
    return std::nullopt;
}

// Unlike MoveOneFile this has no copy fallback, so a rename to another volume comes back as an
// error text.
std::optional<std::string> MoveOneDir(const std::string& src, const std::string& dst) {
    if (Exists(dst)) return "the target folder already exists: " + dst;
    std::error_code ec;
    fs::rename(src, dst, ec);
    if (ec) return "move " + src + " -> " + dst + ": " + Describe(ec);
    return std::nullopt;
}

std::optional<std::string> CreateParentOf(const std::string& file) {
    const fs::path parent = fs::path(file).parent_path();
    // A bare name such as "a.txt" has no parent part, so there is nothing to create.
    if (parent.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_directory(parent, ec)) return std::nullopt;
    fs::create_directories(parent, ec);
    if (ec) return "create folder " + parent.string() + ": " + Describe(ec);
    return std::nullopt;
}

// Files or folders below `dir` whose name matches; false with `error` on an I/O failure.
bool ListTree(const std::string& dir, const std::string& pattern, bool recursive, bool wantDirs,
              std::vector<std::string>& out, std::string& error) {
    std::error_code ec;
    auto consider = [&](const fs::directory_entry& entry) {
        // Kept apart from ec so that an entry whose type cannot be read is passed over instead of
        // ending the walk.
        std::error_code typeError;
        const bool isDir = entry.is_directory(typeError);
        const bool isFile = !isDir && entry.is_regular_file(typeError);
        if (!(wantDirs ? isDir : isFile)) return;
        // The pattern sees only the last path component, while the full path is what gets stored.
        if (FileUtility::MatchesPattern(entry.path().filename().string(), pattern)) {
            out.push_back(entry.path().string());
        }
    };
    if (recursive) {
        // With skip_permission_denied a folder that may not be opened counts as having no entries
        // rather than as an error.
        fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
        // ec is tested before the iterator: a failed constructor or increment ends the loop and is
        // reported below.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) consider(*it);
    } else {
        fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) consider(*it);
    }
    // On failure out may already hold some entries, so callers must discard it, as they do now.
    if (ec) {
        error = "list " + dir + ": " + Describe(ec);
        return false;
    }
    // The file system promises no order. Sorting makes listings and copy runs repeatable; it
    // compares bytes, so "a/10" comes before "a/2".
    std::sort(out.begin(), out.end());
    return true;
}

// One file of a tree copy. An empty target means no place was found for it under the target
// folder; RunCopyStep turns that into an error.
struct CopyStep {
    std::string source;
    std::string target;
};

// The source files the filter accepts, each with its place under toDir.
bool PlanTreeCopy(const std::string& srcDir, const std::string& toDir, const FileUtility::FileFilter& filter,
                  std::vector<CopyStep>& plan, std::string& error) {
    std::vector<std::string> files;
    // The listing is complete before anything is copied, so files written to a toDir inside srcDir
    // are not picked up again. Only files are listed, so empty source folders do not appear in the
    // target.
    if (!ListTree(srcDir, kAllFiles, true, false, files, error)) return false;
    const std::string prefix = System::IO::OSPath::ToForwardSlashes(srcDir);
    for (const std::string& file : files) {
        // The filter gets the full path as listed, before its slashes are converted.
        if (filter && !filter.Invoke(file)) continue;
        const std::string slashed = System::IO::OSPath::ToForwardSlashes(file);
        CopyStep step{file, {}};
        // Only the leading source folder goes: the same text deeper in the
        // path (".../res/res/...") belongs to the file's own place.
        if (System::StringUtil::StartsWith(slashed, prefix)) {
            // For srcDir "/data/res" and file "/data/res/ui/a.png" this leaves "/ui/a.png".
            // Dropping the leading slash gives "ui/a.png", a relative path that can be joined to
            // toDir.
            std::string rest = slashed.substr(prefix.size());
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            std::string combineError;
            // Without a result the target stays empty but the step is still planned, so the file
            // shows up as a failure when it is copied instead of vanishing unnoticed.
            auto target = System::IO::OSPath::TryCombineInside(toDir, rest, &combineError);
            if (target) step.target = *target;
        }
        plan.push_back(std::move(step));
    }
    return true;
}

std::optional<std::string> RunCopyStep(const CopyStep& step, bool overrided) {
    if (step.target.empty()) return "no place below the target folder for " + step.source;
    // copy_file does not create folders, so the parent has to exist first.
    if (auto error = CreateParentOf(step.target)) return error;
    return CopyOneFile(step.source, step.target, overrided);
}

FileUtility::FileFilter PatternFilter(const std::vector<std::string>& exclusivePatterns) {
    // A null filter accepts every file, which spares a call per file.
    if (exclusivePatterns.empty()) return nullptr;
    // Copies of the filter share this one constant list, and it outlives the caller's vector when
    // the filter runs later on a worker.
    auto patterns = std::make_shared<const std::vector<std::string>>(exclusivePatterns);
    return FileUtility::FileFilter([patterns](std::string file) {
        // Plain substring search over the whole path, not wildcards: ".meta" rejects
        // "/data/res/a.png.meta", and a pattern found in the source folder's own path rejects the
        // whole tree. An empty pattern is found in every path and so rejects everything.
        return std::none_of(patterns->begin(), patterns->end(),
                            [&](const std::string& pattern) { return file.find(pattern) != std::string::npos; });
    });
}

void PostToMainThread(std::function<void()> action) { DelegateManager::Add(System::Action<>(std::move(action))); }

void Post(const FileUtility::ResultCallback& callback, bool result) {
    // A null callback is dropped here, so callers can post without checking.
    if (!callback) return;
    PostToMainThread([callback, result] { callback.Invoke(result); });
}

// Runs `work` on a pool worker; whatever it throws becomes a false result.
// The manager is made here, on the caller's thread, so a drain will run.
void RunOnWorker(const char* operation, const FileUtility::ResultCallback& callback, std::function<void()> work) {
    ManagerBuilder::Get<DelegateManager>();
    // Work that returns normally has posted its own result; this wrapper posts only after a throw.
    // operation is captured as a bare pointer, so it must be a string literal or live as long.
    auto guarded = [operation, callback, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            Debug::LogError(std::string("FileUtils.") + operation + "> " +
                            System::DescribeException(std::current_exception()) + Trace(operation));
            Post(callback, false);
        }
    };
    // A refused item never runs, so the false result is posted here. It still goes through
    // DelegateManager and arrives at a later drain, not inside this call.
    if (!System::Threading::ThreadPool::Default().QueueUserWorkItem(guarded)) {
        Debug::LogError(std::string("FileUtils.") + operation + "> the thread pool is shutting down" + Trace(operation));
        Post(callback, false);
    }
}

} // namespace

bool FileUtility::MatchesPattern(const std::string& name, const std::string& pattern) {
    if (pattern == kEveryName) return true;
    // On a mismatch, retry from the last '*' with it taking one more character.
    size_t n = 0;
    // n and p walk the name and the pattern; starP and starN remember the last '*' and where its
    // run ends in the name. Letters compare case-sensitively, so "*.png" does not match "A.PNG".
    size_t p = 0;
    size_t starP = std::string::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // For "*.png" and "a.b.png" the first dot matches, but 'p' then fails against 'b'. The
            // star grows until it covers "a.b", and ".png" matches the rest.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Once the name is used up only stars may be left, as they can match nothing: "a*" accepts
    // "a", while "a?" does not.
    return p == pattern.size();
}

bool FileUtility::CreateDir(const std::string& dir) {
    if (IsDir(dir)) return true;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Success is judged by a fresh look at the path, so a path that is still no folder fails even
    // when ec is clear; the log then uses the fixed text.
    if (ec || !IsDir(dir)) {
        Debug::LogError("FileUtils.CreateDir> 创建目录异常:" + dir + ", Error:" +
                        (ec ? Describe(ec) : std::string("a file is in the way")) + Trace("CreateDir"));
        return false;
    }
    return true;
}

bool FileUtility::IsFileExists(const std::string& file) { return IsFile(file); }

bool FileUtility::IsDirectoryExists(const std::string& dir) { return IsDir(dir); }

bool FileUtility::CopyFile(const std::string& srcFile, const std::string& dstFile, bool overrided) {
    if (!IsFile(srcFile)) return false;
    // The target's parent folder must already exist; only the tree copies create it.
    if (auto error = CopyOneFile(srcFile, dstFile, overrided)) {
        LogFailure("FileUtils.CopyFile> 复制文件异常:", srcFile, dstFile, *error, "CopyFile");
        return false;
    }
    return true;
}

bool FileUtility::MoveFile(const std::string& srcFile, const std::string& dstFile) {
    if (!IsFile(srcFile)) return false;
    if (auto error = MoveOneFile(srcFile, dstFile)) {
        LogFailure("FileUtils.MoveFile> 移动文件异常:", srcFile, dstFile, *error, "MoveFile");
        return false;
    }
    return true;
}

bool FileUtility::MoveDir(const std::string& srcDir, const std::string& toDir) {
    if (!IsDir(srcDir)) return false;
    if (auto error = MoveOneDir(srcDir, toDir)) {
        LogFailure("FileUtils.MoveDir> 移动目录异常:", srcDir, toDir, *error, "MoveDir");
        return false;
    }
    return true;
}

bool FileUtility::DeleteDir(const std::string& dir, bool recursive) {
    // A path that names a file also ends here: the answer is true and the file stays.
    if (!IsDir(dir)) return true;
    std::error_code ec;
    if (recursive) {
        fs::remove_all(dir, ec);
    } else {
        // Removes only an empty folder; one with content gives an error and false.
        fs::remove(dir, ec);
    }
    if (ec) {
        Debug::LogError("FileUtils.DeleteDir> 删除目录异常:" + dir + ", Error:" + Describe(ec) + Trace("DeleteDir"));
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> FileUtility::LoadFile(const std::string& file) {
    if (!IsFile(file)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    // An empty file gives an empty vector, which callers can tell from the nullopt of a failure.
    std::vector<uint8_t> bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        Debug::LogError("FileUtils.LoadFile> read " + file + ", Error:" + std::strerror(errno) + Trace("LoadFile"));
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<std::string>> FileUtility::ListFiles(const std::string& dir, const std::string& pattern,
                                                               bool includeAllChildDir) {
    // A missing folder is answered silently, a failed walk below is logged, and a folder without
    // matches gives an empty list.
    if (!IsDir(dir)) return std::nullopt;
    std::vector<std::string> files;
    std::string error;
    if (!ListTree(dir, pattern, includeAllChildDir, false, files, error)) {
        Debug::LogError("FileUtils.ListFiles> " + error + Trace("ListFiles"));
        return std::nullopt;
    }
    return files;
}

std::optional<std::vector<std::string>> FileUtility::ListDirs(const std::string& dir,
                                                              const std::optional<std::string>& pattern,
                                                              bool includeAllChildDir) {
    if (!IsDir(dir)) return std::nullopt;
    std::vector<std::string> dirs;
    std::string error;
    // The walk starts with the contents of dir, so dir itself is not in the result.
    if (!ListTree(dir, pattern.value_or(kAllFiles), includeAllChildDir, true, dirs, error)) {
        Debug::LogError("FileUtils.ListDirs> " + error + Trace("ListDirs"));
        return std::nullopt;
    }
    return dirs;
}

std::string FileUtility::CombineInnerPath(const std::string& path) {
    std::string url = KilnEngine::Application::streamingAssetsPath() + "/" + path;
    if (!System::StringUtil::StartsWith(url, "file") && !System::StringUtil::StartsWith(url, "jar")) url = "file://" + url;
    return url;
}

bool FileUtility::CopyDir(const std::string& srcDir, const std::string& toDir,
                          const std::vector<std::string>& exclusivePatterns, bool overrided) {
    return CopyDirWithFilter(srcDir, toDir, PatternFilter(exclusivePatterns), overrided);
}

bool FileUtility::CopyDirWithFilter(const std::string& srcDir, const std::string& toDir,
                                    const FileFilter& filterFunc, bool overrided) {
    if (!IsDir(srcDir)) return false;
    std::vector<CopyStep> plan;
    std::string error;
    if (!PlanTreeCopy(srcDir, toDir, filterFunc, plan, error)) {
        LogFailure("FileUtils.CopyDirWithFilter> 复制目录异常:", srcDir, toDir, error, "CopyDirWithFilter");
        return false;
    }
    // If a, b and c are planned and b already exists with overrided false, a and c are copied, b
    // is logged and the result is false. An empty plan gives true.
    bool allCopied = true;
    for (const CopyStep& step : plan) {
        if (auto stepError = RunCopyStep(step, overrided)) {
            LogFailure("FileUtils.CopyDirWithFilter> 复制目录异常:", srcDir, toDir, *stepError, "CopyDirWithFilter");
            allCopied = false;
        }
    }
    return allCopied;
}

void FileUtility::CopyFileAsync(const std::string& srcFile, const std::string& dstFile, bool overrided,
                                const ResultCallback& resultCallback) {
    if (!IsFile(srcFile)) {
        if (resultCallback) resultCallback.Invoke(false);
        return;
    }
    // Everything is captured by copy because the caller's references may be gone when the worker
    // runs. A source that vanishes in between makes CopyOneFile fail, which is logged.
    RunOnWorker("CopyFileAsync", resultCallback, [srcFile, dstFile, overrided, resultCallback] {
        auto error = CopyOneFile(srcFile, dstFile, overrided);
        if (error) LogFailure("FileUtils.CopyFileAsync> 复制文件异常:", srcFile, dstFile, *error, "CopyFileAsync");
        Post(resultCallback, !error);
    });
}

void FileUtility::MoveFileAsync(const std::string& srcFile, const std::string& dstFile,
                                const ResultCallback& resultCallback) {
    if (!IsFile(srcFile)) {
        if (resultCallback) resultCallback.Invoke(false);
        return;
    }
    RunOnWorker("MoveFileAsync", resultCallback, [srcFile, dstFile, resultCallback] {
        // On another volume this copies the whole file, here on the worker instead of the caller's
        // thread.
        auto error = MoveOneFile(srcFile, dstFile);
        if (error) LogFailure("FileUtils.MoveFileAsync> 移动文件异常:", srcFile, dstFile, *error, "MoveFileAsync");
        Post(resultCallback, !error);
    });
}

void FileUtility::MoveDirAsync(const std::string& srcDir, const std::string& toDir,
                               const ResultCallback& resultCallback) {
    if (!IsDir(srcDir)) {
        if (resultCallback) resultCallback.Invoke(false);
        return;
    }
    RunOnWorker("MoveDirAsync", resultCallback, [srcDir, toDir, resultCallback] {
        // The target is examined only here, so an existing one is logged and answered at a later
        // drain, unlike a missing source.
        auto error = MoveOneDir(srcDir, toDir);
        if (error) LogFailure("FileUtils.MoveDirAsync> 移动目录异常:", srcDir, toDir, *error, "MoveDirAsync");
        Post(resultCallback, !error);
    });
}

void FileUtility::CopyDirAsync(const std::string& srcDir, const std::string& toDir,
                               const std::vector<std::string>& exclusivePatterns, bool overrided,
                               const ProgressCallback& progressCallback, const ResultCallback& resultCallback) {
    CopyDirWithFilterAsync(srcDir, toDir, PatternFilter(exclusivePatterns), overrided, progressCallback,
                           resultCallback);
}

void FileUtility::CopyDirWithFilterAsync(const std::string& srcDir, const std::string& toDir,
                                         const FileFilter& filterFunc, bool overrided,
                                         const ProgressCallback& progressCallback,
                                         const ResultCallback& resultCallback) {
    if (!IsDir(srcDir)) {
        if (resultCallback) resultCallback.Invoke(false);
        return;
    }
    RunOnWorker("CopyDirWithFilterAsync", resultCallback,
                [srcDir, toDir, filterFunc, overrided, progressCallback, resultCallback] {
        constexpr const char* kPrefix = "FileUtils.CopyDirWithFilterAsync> 复制目录异常:";
        // filterFunc is called on this worker while the plan is made, so it must not rely on
        // main-thread-only state. The plan is finished before the first copy, which gives progress
        // its fixed total.
        std::vector<CopyStep> plan;
        std::string error;
        // The folder may have gone since the caller's check.
        if (!PlanTreeCopy(srcDir, toDir, filterFunc, plan, error)) {
            LogFailure(kPrefix, srcDir, toDir, error, "CopyDirWithFilterAsync");
            Post(resultCallback, false);
            return;
        }
        // The callback takes ints, so both counts are capped at INT32_MAX, which also keeps done
        // from exceeding total.
        const int total = static_cast<int>(std::min<size_t>(plan.size(), INT32_MAX));
        for (size_t i = 0; i < plan.size(); ++i) {
            // If the second of three files fails, progress (1, 3) has been posted, the result is
            // false and the third is not tried. Files already copied stay.
            if (auto stepError = RunCopyStep(plan[i], overrided)) {
                LogFailure(kPrefix, plan[i].source, plan[i].target, *stepError, "CopyDirWithFilterAsync");
                Post(resultCallback, false);
                return;
            }
            if (progressCallback) {
                const int done = static_cast<int>(std::min<size_t>(i + 1, INT32_MAX));
                // The posted action needs its own copy, as plan may be destroyed before the main
                // thread runs it.
                std::string source = plan[i].source;
                PostToMainThread(
                    [progressCallback, done, total, source] { progressCallback.Invoke(done, total, source); });
            }
        }
        // An empty plan comes straight here: a true result without any progress.
        Post(resultCallback, true);
    });
}
