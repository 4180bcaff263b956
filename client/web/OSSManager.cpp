/*
 * Starts object-storage puts and brings their outcomes back to the main thread. PutObject and
 * PutBytes take the same path: make a client, build a completion, begin the put. The completion,
 * possibly on a client thread, ends the put to learn its outcome and queues that with the caller's
 * action; Update later takes the entry out and runs the action. A failure before the put begins
 * bypasses the queue. GetPolicyContent stands apart and uses only the clock.
 */
#include "client/web/OSSManager.h"

#include "client/web/ExceptionLog.h"
#include "client/web/ObjectStorageClient.h"
#include "client/web/OssSignature.h"
#include "kiln/base/Base64.h"
#include "kiln/base/Clock.h"
#include "kiln/base/DateTimeFormat.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"

#include <any>
#include <exception>
#include <memory>
#include <sstream>

namespace Manager {

namespace {

using ObjectStorage::IObjectStorageClient;
using ObjectStorage::IPutObjectAsyncResult;

// Makes the client, or says why not (the settings are not repeated: the
// key pair and token are secrets).
std::shared_ptr<IObjectStorageClient> MakeClient(const char* who, const std::string& endpoint,
                                                 const std::string& bucketName, const std::string& remoteFilePath,
                                                 const std::string& accessKeyId, const std::string& accessKeySecret,
                                                 const std::string& securityToken) {
    // Nothing thrown by the factory leaves this function, so callers need only test for null; an
    // exception passing through would skip their action(false).
    try {
        return ObjectStorage::ObjectStorageClients::Create(endpoint, accessKeyId, accessKeySecret, securityToken);
    } catch (...) {
        KilnEngine::Debug::LogError(std::string("OSSManager.") + who + ", endpoint:" + endpoint +
                                    ", bucket:" + bucketName + ", key:" + remoteFilePath +
                                    ", Exception:" + System::DescribeException(std::current_exception()));
        return nullptr;
    }
}

} // namespace

System::Threading::ConcurrentQueue<OSSManager::PutObjectResponse>& OSSManager::ActionQueue() {
    // Never destroyed: client threads may still finish during static teardown.
    static auto* s_Queue = new System::Threading::ConcurrentQueue<PutObjectResponse>();
    return *s_Queue;
}

size_t OSSManager::PendingCount() {
    return ActionQueue().Count();
}

void OSSManager::ResetForTests() {
    ActionQueue().Clear();
}

void OSSManager::PutObject(std::string endpoint, std::string bucketName, std::string accessKeyId,
                           std::string accessKeySecret, std::string securityToken, std::string localFilePath,
                           std::string remoteFilePath, System::Action<bool> action) {
    KILN_ASSERT_MAIN_THREAD();
    std::shared_ptr<IObjectStorageClient> client =
        MakeClient("PutObject", endpoint, bucketName, remoteFilePath, accessKeyId, accessKeySecret, securityToken);
    if (!client) {
        if (action) action(false);
        return;
    }
    // The captured client stays alive until the put has finished, although PutObject's own pointer
    // is gone by then. The body touches no member of the component, since it may run on another
    // thread and after the component is destroyed.
    auto completion = [client, action](const std::shared_ptr<IPutObjectAsyncResult>& result) {
        try {
            client->EndPutObject(result);
            // The pointer form of any_cast gives null instead of throwing when the state holds
            // another type; an empty action is then queued. The catch below uses the captured
            // copy, so a failure is reported without reading the handle.
            const auto* callback = std::any_cast<System::Action<bool>>(&result->AsyncState());
            ActionQueue().Enqueue(PutObjectResponse{true, callback ? *callback : System::Action<bool>()});
        } catch (...) {
            ExceptionLog::LogException(std::current_exception());
            ActionQueue().Enqueue(PutObjectResponse{false, action});
        }
    };
    try {
        client->BeginPutObject(bucketName, remoteFilePath, localFilePath, completion, std::any(action));
    } catch (...) {
        ExceptionLog::LogException(std::current_exception());
        if (action) action(false);
    }
}

void OSSManager::PutBytes(std::string endpoint, std::string bucketName, std::string accessKeyId,
                          std::string accessKeySecret, std::string securityToken, std::vector<uint8_t> data,
                          std::string remoteFilePath, System::Action<bool> action) {
    KILN_ASSERT_MAIN_THREAD();
    std::shared_ptr<IObjectStorageClient> client =
        MakeClient("PutBytes", endpoint, bucketName, remoteFilePath, accessKeyId, accessKeySecret, securityToken);
    if (!client) {
        if (action) action(false);
        return;
    }
    // Built from an iterator range, so zero bytes in the data are kept and the length is exact.
    auto stream = std::make_shared<std::istringstream>(std::string(data.begin(), data.end()));
    // The completion closes (releases) the stream on either outcome.
    auto held = std::make_shared<std::shared_ptr<std::istream>>(stream);
    // Copies of this completion share the one slot that held points to, so a reset through one
    // copy releases the stream for them all.
    auto completion = [client, action, held](const std::shared_ptr<IPutObjectAsyncResult>& result) {
        try {
            client->EndPutObject(result);
            held->reset();
            const auto* callback = std::any_cast<System::Action<bool>>(&result->AsyncState());
            ActionQueue().Enqueue(PutObjectResponse{true, callback ? *callback : System::Action<bool>()});
        } catch (...) {
            ExceptionLog::LogException(std::current_exception());
            held->reset();
            ActionQueue().Enqueue(PutObjectResponse{false, action});
        }
    };
    try {
        client->BeginPutObject(bucketName, remoteFilePath, stream, completion, std::any(action));
    } catch (...) {
        ExceptionLog::LogException(std::current_exception());
        if (action) action(false);
    }
}

std::string OSSManager::GetPolicyContent() const {
    // 2 * 60 * 60 * 1000 is 7,200,000 ms: at 10:00:00.000 UTC the policy text expires at
    // 12:00:00.000Z. The size limit, 1 << 30, is written out as 1073741824.
    const int64_t expires = System::Clock::UtcNowMillis() + kPolicyLifetimeMillis;
    const std::string policy =
        System::Format(kPolicyFormat, System::FormatDateTime(expires, 0, kPolicyTimeFormat), kPolicyMaxBytes);
    return System::Base64::Encode(policy);
}

std::string OSSManager::ComputeSignature(const std::string& data, const std::string& key) {
    return ObjectStorage::OssSignature::HmacSha1Base64(data, key);
}

void OSSManager::Update() {
    PutObjectResponse response;
    // With three entries queued, three calls are needed to deliver them; one with a null action
    // uses up its call too. The entry leaves the queue before its action runs, so an action that
    // throws is not called again.
    if (!ActionQueue().TryDequeue(response)) return;
    if (response.action) response.action(response.result);
}

} // namespace Manager
