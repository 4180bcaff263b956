#pragma once
// File and folder operations for the client's own folders. Failures are
// logged as errors and answered with false (or a false callback), never
// thrown; a missing source is a plain false without a log.
//
// The asynchronous operations check their source on the caller's thread
// (a missing one calls back false at once, there), then run on the thread
// pool and post their callbacks through DelegateManager, so the callbacks
// run on the main thread at a later drain. Either callback may be null.

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FileUtility {
public:
    using ResultCallback = System::Action<bool>;
    // (files done, total files, source path of the file just copied)
    using ProgressCallback = System::Action<int, int, std::string>;
    using FileFilter = System::Func<bool, std::string>;

    FileUtility() = default;

    // True if the folder exists or was made (with its missing parents).
    static bool CreateDir(const std::string& dir);
    static bool IsFileExists(const std::string& file);
    static bool IsDirectoryExists(const std::string& dir);
    // `overrided` allows replacing an existing target.
    static bool CopyFile(const std::string& srcFile, const std::string& dstFile, bool overrided);
    // Refuses an existing target.
    static bool MoveFile(const std::string& srcFile, const std::string& dstFile);
    static bool MoveDir(const std::string& srcDir, const std::string& toDir);
    // True when the folder is missing or was deleted.
    static bool DeleteDir(const std::string& dir, bool recursive);
    // nullopt when the file does not exist (or cannot be read, which is logged).
    static std::optional<std::vector<uint8_t>> LoadFile(const std::string& file);

    // Full paths ("<dir>/<relative path>") of the files whose name matches the
    // wildcard pattern ("*" any run, "?" one character; "*.*" matches every
    // name), sorted; nullopt when the folder does not exist.
    static std::optional<std::vector<std::string>> ListFiles(const std::string& dir, const std::string& pattern,
                                                             bool includeAllChildDir);
    // The same for folders; nullopt pattern means "*".
    static std::optional<std::vector<std::string>> ListDirs(const std::string& dir,
                                                            const std::optional<std::string>& pattern,
                                                            bool includeAllChildDir);

    // URL of a packaged streaming-assets file ("file://" put in front unless
    // the folder already starts with "file" or "jar").
    static std::string CombineInnerPath(const std::string& path);

    // Tree copy skipping every file whose full path contains one of the
    // patterns (case-sensitive); an empty list copies everything.
    static bool CopyDir(const std::string& srcDir, const std::string& toDir,
                        const std::vector<std::string>& exclusivePatterns, bool overrided);
    // Copies every file of the tree that the filter accepts (all when the
    // filter is null) to the same relative place under toDir. False when the
    // source is missing or any file failed; the other files are still copied.
    static bool CopyDirWithFilter(const std::string& srcDir, const std::string& toDir, const FileFilter& filterFunc,
                                  bool overrided);

    static void CopyFileAsync(const std::string& srcFile, const std::string& dstFile, bool overrided,
                              const ResultCallback& resultCallback);
    static void MoveFileAsync(const std::string& srcFile, const std::string& dstFile,
                              const ResultCallback& resultCallback);
    static void MoveDirAsync(const std::string& srcDir, const std::string& toDir,
                             const ResultCallback& resultCallback);
    static void CopyDirAsync(const std::string& srcDir, const std::string& toDir,
                             const std::vector<std::string>& exclusivePatterns, bool overrided,
                             const ProgressCallback& progressCallback, const ResultCallback& resultCallback);
    // Stops at the first file that fails (result false); progress is posted
    // after each copied file.
    static void CopyDirWithFilterAsync(const std::string& srcDir, const std::string& toDir,
                                       const FileFilter& filterFunc, bool overrided,
                                       const ProgressCallback& progressCallback,
                                       const ResultCallback& resultCallback);

    // Wildcard test used by ListFiles and ListDirs.
    static bool MatchesPattern(const std::string& name, const std::string& pattern);
};
