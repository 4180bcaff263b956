/*
 * Serves the launcher and the Lua game with the alert box, cache clearing, the health-advice
 * signal and version comparison. A user's clearing starts at ClearGameCache, whose confirm action
 * runs ClearCacheAssetInApp; that empties each folder through EmptyFolder, which lists the files
 * first and deletes them afterwards. Failures are gathered in a FolderClearResult and logged per
 * folder, so one bad file or folder does not stop the rest. The file remover and the health-advice
 * callback are process-wide state without locks, so callers must stay on the main thread.
 */
#include "startup/launch/UpdateHelper.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/BootDbc.h"
#include "foundation/manager/SaveManager.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "foundation/ui/SceneRoot.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "startup/resources/ShellResources.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <exception>

namespace Launch {

namespace {

namespace fs = std::filesystem;
using KilnEngine::Debug;
using KilnEngine::Ref;

// Real folders only are entered; a deeper tree than this is not ours.
constexpr int kMaxFolderDepth = 256;

// fs::remove returns false without an error when the file is already gone. Testing the error
// instead of that result counts such a file as removed, since the goal, its absence, is met.
bool RemoveFile(const fs::path& file, std::error_code& error) {
    fs::remove(file, error);
    return !error;
}

UpdateHelper::FileRemover& Remover() {
    static auto* s_Remover = new UpdateHelper::FileRemover(&RemoveFile);
    return *s_Remover;
}

// Leaked: a Lua-backed callback must not be released during static destruction.
System::Action<>& HealthAdviceCallback() {
    static auto* s_Callback = new System::Action<>();
    return *s_Callback;
}

void Fail(UpdateHelper::FolderClearResult& result, const fs::path& path, const std::error_code& error) {
    result.failed.push_back(path.generic_string());
    // Only the first reason is kept; it belongs to failed.front(), and EmptyAndReport logs the two
    // together. A remover that returns false without setting an error gets the fixed text.
    if (result.firstError.empty()) result.firstError = error ? error.message() : "not removed";
}

// Lists the files (and links) below `folder`; folders that can't be read are failures.
void CollectFiles(const fs::path& folder, int depth, std::vector<fs::path>& files,
                  UpdateHelper::FolderClearResult& result) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        Fail(result, folder, error);
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        // A failed increment turns the iterator into the end iterator, so the loop ends either
        // way; the check after it records the folder as failed. Files listed before the error stay
        // in the list and are still deleted.
        if (error) break;
        const fs::path path = it->path();
        std::error_code statusError;
        // symlink_status looks at the link itself, so a link to a folder lands in the file list
        // and is removed as a link instead of being entered.
        const fs::file_status status = it->symlink_status(statusError);
        if (statusError) {
            Fail(result, path, statusError);
            continue;
        }
        if (fs::is_directory(status)) {
            // The top folder has depth 0, so a folder at depth 256 is still listed but its
            // subfolders are recorded as failures. This bounds the recursion.
            if (depth >= kMaxFolderDepth) Fail(result, path, std::make_error_code(std::errc::filename_too_long));
            else CollectFiles(path, depth + 1, files, result);
        } else {
            files.push_back(path);
        }
    }
    if (error) Fail(result, folder, error);
}

// Empties a folder named by a getter that may throw, and reports what failed.
template <class GetFolder>
bool EmptyAndReport(const char* what, GetFolder getFolder) {
    std::string folder;
    try {
        // The getter runs inside the try so that a path that can't be built costs only this
        // folder: the caller gets false and goes on to the next one.
        folder = getFolder();
    } catch (...) {
        Debug::LogError(std::string(UpdateHelper::ClearCacheLog) + ", no " + what +
                        " folder: " + System::DescribeException(std::current_exception()));
        return false;
    }
    UpdateHelper::FolderClearResult result = UpdateHelper::EmptyFolder(folder);
    // A folder that doesn't exist has no failures and so counts as success.
    if (result.ok()) return true;
    Debug::LogError(std::string(UpdateHelper::ClearCacheLog) + ", can't delete " +
                    std::to_string(result.failed.size()) + " file(s) of the " + what + " folder \"" + folder +
                    "\", first \"" + result.failed.front() + "\": " + result.firstError);
    return false;
}

// int.TryParse of one version part: optional white space and sign, decimal digits, 32 bits.
int32_t VersionPart(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // from_chars accepts a minus but not a plus, so one plus is taken off by hand; a second one
    // makes the part invalid.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return 0;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole part must be consumed: "12" gives 12, while "12b" stops at the b and gives 0, as
    // does a number beyond 32 bits.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and a text without a dot gives itself. The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitDots(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

} // namespace

Ref<AlertPanel> UpdateHelper::ShowAlert(const OptionalText& title, const OptionalText& message,
                                        const OptionalText& positiveBtnName, System::Action<> positiveCall,
                                        const OptionalText& negativeBtnName, System::Action<> negativeCall,
                                        bool dontDestroySelf) {
    KILN_ASSERT_MAIN_THREAD();
    Ref<KilnEngine::Prefab> prefab = ShellResources::LoadPrefab(ShellResources::BuiltinMsgBox);
    if (!prefab) {
        Debug::LogError("UpdateHelper.ShowAlert> no packaged prefab \"" + std::string(ShellResources::BuiltinMsgBox) + "\"");
        return nullptr;
    }
    // Without a canvas root the box still shows: its own canvas makes it a root canvas.
    Ref<KilnEngine::SceneObject> box = prefab->Instantiate(SceneRoot::CanvasRoot());
    if (!box) return nullptr;
    Ref<AlertPanel> panel = box->GetComponent<AlertPanel>();
    if (!panel) {
        Debug::LogError("UpdateHelper.ShowAlert> the prefab \"" + std::string(ShellResources::BuiltinMsgBox) +
                        "\" has no AlertPanel");
        // Without its panel the box could not be opened or wired to its buttons, so the fresh
        // instance is removed from the scene.
        KilnEngine::Object::Destroy(box);
        return nullptr;
    }
    panel->Open(title, message, positiveBtnName, std::move(positiveCall), negativeBtnName, std::move(negativeCall),
                dontDestroySelf);
    return panel;
}

void UpdateHelper::ShowAlertLua(const OptionalText& title, const OptionalText& message,
                                const OptionalText& positiveBtnName, System::Action<> positiveCall,
                                const OptionalText& negativeBtnName, System::Action<> negativeCall,
                                bool dontDestroySelf) {
    ShowAlert(title, message, positiveBtnName, std::move(positiveCall), negativeBtnName, std::move(negativeCall),
              dontDestroySelf);
}

void UpdateHelper::ClearGameCache() {
    // The text lookups run inside the try as well, so a failure there is logged and not thrown
    // into the Lua or button code that called.
    try {
        ShowAlert(BootDbc::GetUILang("hint"), BootDbc::GetUILang("clear_cache_tips"), BootDbc::GetUILang("confirm"),
                  System::Action<>([] { ClearCacheAssetInApp(false); }), BootDbc::GetUILang("cancel"), System::Action<>(), false);
    } catch (...) {
        Debug::LogError("UpdateHelper.ClearGameCache, Exception:" + System::DescribeException(std::current_exception()));
    }
}

bool UpdateHelper::ClearCacheAssetInApp(bool isFromOverrideInstall) {
    KILN_ASSERT_MAIN_THREAD();
    bool ok = true;
    // A reinstall keeps the saved settings; only the user's own request clears them. A failure
    // here is remembered in ok and the folders are still emptied.
    if (!isFromOverrideInstall) {
        try {
            Manager::SaveManager::Instance()->Clear();
        } catch (...) {
            Debug::LogError(std::string(ClearCacheLog) + ", can't clear the saved settings: " +
                            System::DescribeException(std::current_exception()));
            ok = false;
        }
    }
    // The call stands left of && so that it runs even when ok is already false; the other way
    // round, one failure would skip the remaining folders.
    ok = EmptyAndReport("patch", [] { return AppConst::AppBundlePatchPath(); }) && ok;
    ok = EmptyAndReport("configuration", [] { return AppConst::GetBaseConfPath(""); }) && ok;
    // After a reinstall the process keeps running, so the caller gets the result here and the
    // application is neither relaunched nor quit.
    if (isFromOverrideInstall) return ok;

    const std::string persistent = KilnEngine::Application::persistentDataPath();
    // Without a data folder the name would point at the file system's root.
    if (!persistent.empty())
        ok = EmptyAndReport("hero skill", [&] { return (fs::path(persistent) / HeroSkillsFolder).generic_string(); }) && ok;
    // Reached whether or not every deletion worked: ok affects the return value, not the restart.
    if (AppConst::SdkMode()) Foundation::Seams::SdkFacades::Current()->RelaunchApplication();
    else KilnEngine::Application::Quit();
    return ok;
}

UpdateHelper::FolderClearResult UpdateHelper::EmptyFolder(const std::string& folder) {
    FolderClearResult result;
    result.folder = folder;
    std::error_code error;
    // The folder itself may be a link to the real one; links inside are not followed.
    if (folder.empty() || !fs::is_directory(folder, error)) {
        // A path that names a plain file also ends here, and that file is left alone.
        result.missing = true;
        return result;
    }
    std::vector<fs::path> files;
    // The listing is complete before the first deletion, so no folder changes while it is being
    // iterated.
    CollectFiles(folder, 0, files, result);
    // Works on a copy, so replacing the remover during the loop does not affect this run.
    const FileRemover remover = Remover();
    for (const fs::path& file : files) {
        std::error_code removeError;
        bool removed = false;
        try {
            removed = remover(file, removeError);
        } catch (...) {
            // A throwing remover is turned into an ordinary failure of that one file, and the loop
            // goes on.
            removeError = std::make_error_code(std::errc::io_error);
        }
        if (removed) ++result.deleted;
        else Fail(result, file, removeError);
    }
    return result;
}

void UpdateHelper::ClearLanguageCode() { Manager::SaveManager::Instance()->clearLanguageCode(); }

void UpdateHelper::SetHealthAdvicePlayFinish() {
    KILN_ASSERT_MAIN_THREAD();
    // The flag is set before the callback runs, so code called from it already reads true; with no
    // callback set, the flag alone carries the news.
    s_IsHealthAdvicePlayFinish = true;
    // The copy keeps the delegate alive while it runs, even if the callback replaces or clears the
    // stored one.
    const System::Action<> callback = HealthAdviceCallback();
    if (callback.IsNull()) return;
    try {
        callback.Invoke();
    } catch (...) {
        Debug::LogError("UpdateHelper.SetHealthAdvicePlayFinish, Exception:" +
                        System::DescribeException(std::current_exception()));
    }
}

System::Action<> UpdateHelper::OnHealthAdvicePlayFinish() { return HealthAdviceCallback(); }

void UpdateHelper::set_OnHealthAdvicePlayFinish(System::Action<> value) { HealthAdviceCallback() = std::move(value); }

bool UpdateHelper::IsLocalAppVerGreaterThan(const OptionalText& otherVer, const OptionalText& baseVer) {
    // Only a null baseVer falls back to the application's version; an empty text stays empty and
    // makes the answer false.
    const std::string base = baseVer ? *baseVer : KilnEngine::Application::version();
    if (!otherVer || otherVer->empty() || base.empty()) return false;
    const std::vector<std::string_view> others = SplitDots(*otherVer);
    const std::vector<std::string_view> bases = SplitDots(base);
    // Extra parts are ignored, so "1.2.5" is not greater than "1.2".
    const size_t count = std::min(others.size(), bases.size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t other = VersionPart(others[i]);
        const int32_t mine = VersionPart(bases[i]);
        // The first differing part decides. Base "1.10.0" against other "1.9.7" compares 10 with 9
        // and returns true, where a text comparison would put "1.10" first.
        if (other != mine) return mine > other;
    }
    return false;
}

void UpdateHelper::SetFileRemoverForTests(FileRemover remover) {
    // An empty function restores the default deletion, so EmptyFolder has something to call.
    Remover() = remover ? std::move(remover) : FileRemover(&RemoveFile);
}

void UpdateHelper::ResetForTests() {
    s_IsHealthAdvicePlayFinish = false;
    s_PathToHotFileInfo = HotFileList();
    HealthAdviceCallback() = System::Action<>();
    Remover() = FileRemover(&RemoveFile);
}

} // namespace Launch
