#pragma once
// KWRManager: single web requests by URL, each run as a routine of this
// component (on the persistent "Manager" object) and stepped once per frame
// on the main thread. Every starter returns at once; its routine then
//
//   1. counts an attempt, builds the request of its kind, sets its time-out
//      (TimeoutSeconds of the two time-outs), sends it and waits for it;
//   2. on success, or once `retryCount` (when 1 or more) attempts were made,
//      calls the callback once and releases the request;
//   3. else releases the request, waits `retryIntervalMs` of game time (when
//      above 0) and goes back to 1.
//
// So retryCount is the most attempts (1: a single one) and 0 or less tries
// until the request succeeds. The request a callback receives belongs to the
// routine and is disposed as soon as the callback returns: copy what you need.
//
// Exactly one callback per started operation, failures included: a request
// that can't be built or sent ends in the failure callback at once (a failed
// request, null, or false), never in silence. The one exception is the host
// going away: destroying the component (or its object) stops its routines
// and aborts their requests without a callback. A callback may be null. An
// exception a callback throws is not caught here (the routine logs it).
//
// Uploads go out as PUT: a body on a GET is not something servers take.
// Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/net/WebRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Manager {

class KWRManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.KWRManager";

    using RequestCallback = System::Action<std::shared_ptr<KilnEngine::Networking::WebRequest>>;
    using AssetBundleCallback = System::Action<KilnEngine::Ref<KilnEngine::AssetBundle>>;
    using AudioClipCallback = System::Action<KilnEngine::Ref<KilnEngine::AudioClip>>;
    using TextureCallback = System::Action<KilnEngine::Ref<KilnEngine::Texture2D>>;
    using UploadCallback = System::Action<bool>;

    // Sent with every Get.
    static constexpr const char* kCredentialsHeader = "withCredentials";
    static constexpr const char* kCredentialsValue = "true";
    static constexpr const char* kUploadMethod = "PUT";
    // Summed time-outs up to this many milliseconds set no time-out at all.
    static constexpr int64_t kNoTimeoutUpToMillis = 1000;
    static constexpr int64_t kMillisPerSecond = 1000;
    static constexpr const char* kDownloadFileCatchLog = "KWRManager.OnDownloadFile, url:{0}, path:{1}, Exception:{2}";

    // The request's time-out for the two time-outs: their sum in whole
    // seconds (remainder dropped) when it is above kNoTimeoutUpToMillis,
    // else 0 (none).
    static int TimeoutSeconds(int requestTimeoutMillis, int readWriteTimeoutMillis);

    // GET of url into the file at path (replaced only when the download
    // succeeds). When no file can be opened at path, the catch log gets
    // kDownloadFileCatchLog and the callback the unsent request, failed with
    // that reason; no further attempt is made. Success: no error text.
    void DownloadFile(std::string url, std::string path, RequestCallback callback, int requestTimeoutMillis,
                      int readWriteTimeoutMillis, int retryCount, int retryIntervalMs);
    // GET of url kept in memory, with "withCredentials: true". Success: no
    // error text. The callback gets the finished request either way.
    void Get(std::string url, RequestCallback callback, int requestTimeoutMillis, int readWriteTimeoutMillis,
             int retryCount, int retryIntervalMs);
    // The bundle at url, or null after the last failed attempt.
    void GetAssetBundle(std::string url, AssetBundleCallback callback, int requestTimeoutMillis,
                        int readWriteTimeoutMillis, int retryCount, int retryIntervalMs);
    // The clip at url decoded as audioType, or null.
    void GetAudioClip(std::string url, AudioClipCallback callback, KilnEngine::AudioType audioType,
                      int requestTimeoutMillis, int readWriteTimeoutMillis, int retryCount, int retryIntervalMs);
    // The (readable) texture at url, or null.
    void GetTexture(std::string url, TextureCallback callback, int requestTimeoutMillis, int readWriteTimeoutMillis,
                    int retryCount, int retryIntervalMs);
    // POST of the form-encoded data (WebRequest::EscapeURL of the whole
    // text) as "application/x-www-form-urlencoded"; empty data sends no body.
    // The callback gets the finished request either way.
    void Post(std::string url, std::string data, RequestCallback callback, int requestTimeoutMillis,
              int readWriteTimeoutMillis, int retryCount, int retryIntervalMs);
    // PUT of the bytes as they are with the content type; true on success.
    void Upload(std::string url, std::vector<uint8_t> contentBytes, UploadCallback callback, std::string contentType,
                int requestTimeoutMillis, int readWriteTimeoutMillis, int retryCount, int retryIntervalMs);
    // Reads the whole file now, then as Upload. A file that can't be read
    // is logged and gives false at once, without any request.
    void UploadFile(std::string url, std::string path, UploadCallback callback, std::string contentType,
                    int requestTimeoutMillis, int readWriteTimeoutMillis, int retryCount, int retryIntervalMs);

    // One started operation (what its routine runs); see KWRManager.cpp.
    struct Operation;

private:
    void Launch(std::shared_ptr<Operation> operation);
    // A member, not static: clang 14 can't build static or free coroutines with
    // its function type check (-fsanitize=function) and coverage on.
    KilnEngine::Routine Run(std::shared_ptr<Operation> operation);
};

} // namespace Manager
