#pragma once
// UpdateHelper: the launcher's utilities, also called by the Lua game
// (every operation but ShowAlert): the built-in alert box, clearing the game
// cache, forgetting the saved language, the health-advice flag, the
// version comparison, the hot-update list parser and the missing-file check
// (UpdateHelperHotFiles.cpp).
//
// Folder emptying deletes every file in the folder and its subfolders (the
// folders stay; symbolic links are removed, never followed). A failing
// deletion does not stop it: the rest is still deleted and the failures are
// logged as an error naming the folder and the first file, so a stale patch
// bundle cannot quietly survive a reinstall.
//
// Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "startup/launch/AlertPanel.h"
#include "startup/launch/CheckMissingFileOpt.h"
#include "startup/launch/HotFileList.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Launch {

class UpdateHelper {
public:
    using OptionalText = std::optional<std::string>;

    // Folder under the persistent data folder that a user's clearing also empties.
    static constexpr const char* HeroSkillsFolder = "heroSkills";
    static constexpr const char* ClearCacheLog = "UpdateHelper.ClearCacheAssetInApp";

    // What emptying one folder did.
    struct FolderClearResult {
        std::string folder;
        bool missing = false;        // nothing there: skipped
        int64_t deleted = 0;         // files (and links) removed
        std::vector<std::string> failed; // files that could not be removed, or could not be listed
        std::string firstError;      // the first failure's reason

        bool ok() const noexcept { return failed.empty(); }
    };

    // ---- Alert box ----
    // "BuiltinMsgBox" under the scene's canvas root (the scene root when
    // there is none), opened with these arguments. Null when the prefab is
    // missing or has no AlertPanel (logged).
    static KilnEngine::Ref<AlertPanel> ShowAlert(const OptionalText& title, const OptionalText& message,
                                                 const OptionalText& positiveBtnName, System::Action<> positiveCall,
                                                 const OptionalText& negativeBtnName, System::Action<> negativeCall,
                                                 bool dontDestroySelf);
    // The Lua game's entry: the same without a result.
    static void ShowAlertLua(const OptionalText& title, const OptionalText& message,
                             const OptionalText& positiveBtnName, System::Action<> positiveCall,
                             const OptionalText& negativeBtnName, System::Action<> negativeCall, bool dontDestroySelf);

    // ---- Cache ----
    // Asks first; confirming clears the cache and restarts (ClearCacheAssetInApp(false)).
    static void ClearGameCache();
    // true (reinstall): empties the patch and configuration folders.
    // false (the user's request): clears the saved settings, empties the
    // patch, configuration and hero-skill folders, then relaunches the
    // application in SDK mode, else quits it.
    // True when every file went; false when a deletion failed (logged).
    static bool ClearCacheAssetInApp(bool isFromOverrideInstall);
    // Empties one folder (see above); failures are returned, not logged.
    static FolderClearResult EmptyFolder(const std::string& folder);

    // Forgets the cached saved language code.
    static void ClearLanguageCode();

    // ---- Health advice ----
    // Sets isHealthAdvicePlayFinish and calls OnHealthAdvicePlayFinish when set.
    static void SetHealthAdvicePlayFinish();
    static System::Action<> OnHealthAdvicePlayFinish();
    static void set_OnHealthAdvicePlayFinish(System::Action<> value);
    static bool isHealthAdvicePlayFinish() noexcept { return s_IsHealthAdvicePlayFinish; }
    static void set_isHealthAdvicePlayFinish(bool value) noexcept { s_IsHealthAdvicePlayFinish = value; }

    // ---- Versions ----
    // True when baseVer (null: the application's version) is greater than
    // otherVer: the "."-separated parts compared as integers from the first
    // (a part that is no 32-bit integer counts as 0) for as many positions
    // as both have; false at equality and when either text is empty.
    static bool IsLocalAppVerGreaterThan(const OptionalText& otherVer, const OptionalText& baseVer);

    // ---- Hot-update list ----
    static constexpr const char* kRefusedListLog = "UpdateHelper.GenPathToHotFileInfo> refused list: ";
    static constexpr const char* kMissingFilesLog = "UpdateHelper.CheckMissingFiles> ";
    // Time-outs and attempts of the packaged version file's read.
    static constexpr int kPackagedReadRequestTimeoutMillis = 4000;
    static constexpr int kPackagedReadReadWriteTimeoutMillis = 6000;
    static constexpr int kPackagedReadRetryCount = 1;
    static constexpr int kPackagedReadRetryIntervalMs = 0;

    // The list of the text (see HotFileListParser), in line order. A list
    // that can't be trusted gives an empty table (logged as an error).
    static HotFileList GenPathToHotFileInfo(const std::string& content);
    // Replaces s_PathToHotFileInfo.
    static void SetPathToHotFileInfo(HotFileList table);
    // The remote list of the last check that found files to download
    // (empty at start). Main thread only.
    static inline HotFileList s_PathToHotFileInfo;

    // Whether a patch file of the saved list is missing or damaged, as
    // opt->callback(bool) on the main thread (never inside the call unless
    // the answer is false at once):
    // - false at once on the browser build and while whitelist-testing;
    // - false when the packaged "version.bin" can't be read or parsed, or
    //   the remote hot version (AppConst::RemoteHotVer) equals its hot_ver,
    //   is "0", "-1" or unknown;
    // - otherwise opt's patchRoot, _delegator and localVer are filled and
    //   the saved list is scanned on a pool worker (HotFileListScan, lines
    //   above the packaged hot version only); the answer comes back through
    //   DelegateManager. A null opt does nothing (logged).
    static void CheckMissingFiles(std::shared_ptr<CheckMissingFileOpt> opt);

    // The deletion EmptyFolder uses, replaceable so tests can make one fail.
    using FileRemover = std::function<bool(const std::filesystem::path& file, std::error_code& error)>;
    static void SetFileRemoverForTests(FileRemover remover);

    // The flag, the callback, the hot-update table and the file remover back to their defaults.
    static void ResetForTests();

private:
    static inline bool s_IsHealthAdvicePlayFinish = false;
};

} // namespace Launch
