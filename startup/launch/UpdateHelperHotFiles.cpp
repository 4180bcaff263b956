// UpdateHelper: the hot-update list parser and the missing-file check.

#include "startup/launch/UpdateHelper.h"

#include "client/networking/HttpHelper.h"
#include "client/web/KWRManager.h"
#include "foundation/config/AppConst.h"
#include "foundation/helper/Util.h"
#include "foundation/manager/DelegateManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "foundation/manager/SaveManager.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/base/ThreadPool.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/net/DownloadHandler.h"
#include "kiln/engine/net/WebRequest.h"
#include "startup/launch/HotFileListParser.h"
#include "startup/launch/HotFileListScan.h"

#include <exception>

namespace Launch {

namespace {

using KilnEngine::Debug;

constexpr const char* kNoHotVersion = "0";
constexpr const char* kSkipHotVersion = "-1";

// The answer on the main thread; a throwing callback is logged, never passed on.
void Answer(const std::shared_ptr<CheckMissingFileOpt>& opt, bool missing) {
    // Each verdict, immediate or after the scan, is delivered here; options without a callback end
    // the check silently.
    if (!opt || opt->callback.IsNull()) return;
    try {
        opt->callback.Invoke(missing);
    } catch (...) {
        Debug::LogError(std::string(UpdateHelper::kMissingFilesLog) + "callback, Exception:" +
                        System::DescribeException(std::current_exception()));
    }
}

// Whether the remote hot version asks for a scan against the packaged record.
bool NeedsScan(const RemoteVersion& packaged) {
    const std::optional<std::string> remote = AppConst::RemoteHotVer();
    if (!remote || remote->empty()) return false;
    if (*remote == kNoHotVersion || *remote == kSkipHotVersion) return false;
    // Any difference asks for a scan, a lower remote version included: remote "12" against
    // packaged "15" gives true. A packaged record without hot_ver can't match, so it also leads to
    // a scan.
    return !packaged.hot_ver || *remote != *packaged.hot_ver;
}

// Fills the options and queues the scan; false when it could not be queued.
bool QueueScan(const std::shared_ptr<CheckMissingFileOpt>& opt, std::shared_ptr<RemoteVersion> packaged) {
    HotFileListScan::Options options;
    try {
        // The patch folder is looked up before anything is written to opt, so a failure here
        // leaves the caller's options as they were.
        options.patchRoot = AppConst::AppBundlePatchPath();
    } catch (...) {
        Debug::LogError(std::string(UpdateHelper::kMissingFilesLog) + "no patch folder: " +
                        System::DescribeException(std::current_exception()));
        return false;
    }
    // Must be read before packaged is moved into opt->localVer below, which leaves this pointer
    // null.
    options.baseVersion = HotFileListScan::BaseVersionOf(packaged->hot_ver);
    options.checkMd5 = opt->checkMd5;
    options.checkSize = opt->checkSize;
    opt->patchRoot = options.patchRoot;
    opt->_delegator = ManagerBuilder::Get<DelegateManager>();
    opt->localVer = std::move(packaged);
    // The worker reads only its own copy of the options; opt travels back untouched.
    return System::Threading::ThreadPool::Default().QueueUserWorkItem([opt, options] {
        HotFileListScan::Result result;
        try {
            result = HotFileListScan::Run(Manager::SaveManager::Instance()->HotInfoSaved(), options);
        } catch (...) {
            // A scan that throws counts as missing files: a list that could not be checked is not
            // reported as complete.
            result = {true, "the scan failed: " + System::DescribeException(std::current_exception())};
        }
        // The worker does not call the callback itself; it hands the result to DelegateManager,
        // which runs it on the main thread. The captured opt keeps the options alive until then.
        DelegateManager::Add(System::Action<>([opt, result] {
            if (result.missing) Debug::LogWarning(std::string(UpdateHelper::kMissingFilesLog) + result.reason);
            Answer(opt, result.missing);
        }));
    });
}

} // namespace

HotFileList UpdateHelper::GenPathToHotFileInfo(const std::string& content) {
    std::string why;
    std::optional<HotFileList> list = HotFileListParser::TryParse(content, &why);
    // A refusal reaches the caller as an empty table; the reason goes to the log alone.
    if (list) return std::move(*list);
    Debug::LogError(kRefusedListLog + why);
    return HotFileList();
}

void UpdateHelper::SetPathToHotFileInfo(HotFileList table) {
    KILN_ASSERT_MAIN_THREAD();
    s_PathToHotFileInfo = std::move(table);
}

void UpdateHelper::CheckMissingFiles(std::shared_ptr<CheckMissingFileOpt> opt) {
    KILN_ASSERT_MAIN_THREAD();
    if (!opt) {
        Debug::LogWarning(std::string(kMissingFilesLog) + "no options");
        return;
    }
    // Both cases are settled before any request is made, so the callback runs inside this call.
    if (KilnEngine::Application::platform() == KilnEngine::RuntimePlatform::WebGLPlayer ||
        AppConst::IsWhitelistTesting()) {
        Answer(opt, false);
        return;
    }
    KilnEngine::Ref<Manager::KWRManager> web = Networking::HttpHelper::KwrMgr();
    std::string url;
    try {
        url = Helper::Util::GetStreamingAssetsURL(AppConst::VerFileName);
    } catch (...) {
        // The exception is only logged here; url stays empty, and the check below turns that into
        // the answer false.
        Debug::LogError(std::string(kMissingFilesLog) + System::DescribeException(std::current_exception()));
    }
    if (!web || url.empty()) {
        Answer(opt, false);
        return;
    }
    // Holds opt by shared pointer, so the options outlive the caller's own reference while the
    // request is under way.
    auto read = [opt](std::shared_ptr<KilnEngine::Networking::WebRequest> request) {
        std::shared_ptr<KilnEngine::Networking::DownloadHandler> body =
            request && request->error().empty() ? request->downloadHandler() : nullptr;
        std::optional<RemoteVersion> packaged;
        // The steps run left to right and stop at the first that fails: body present, JSON parsed,
        // scan needed, scan queued. Later steps dereference packaged, so parsing has to come
        // first. Any failure answers false here; once the scan is queued, the worker's result is
        // the answer instead, so the callback is not called twice.
        if (!body || !Helper::Util::TryFromJson<RemoteVersion>(body->text(), packaged) || !NeedsScan(*packaged) ||
            !QueueScan(opt, std::make_shared<RemoteVersion>(std::move(*packaged)))) {
            Answer(opt, false);
        }
    };
    // The read is asynchronous: this call returns after starting it, and the rest of the check
    // continues in the lambda above.
    web->Get(url, Manager::KWRManager::RequestCallback(std::move(read)), kPackagedReadRequestTimeoutMillis,
             kPackagedReadReadWriteTimeoutMillis, kPackagedReadRetryCount, kPackagedReadRetryIntervalMs);
}

} // namespace Launch
