#pragma once
// OSSManager: uploads a local file or bytes to an object-storage bucket for
// the Lua game, and makes the upload policy its form uploads need. A
// component on the persistent "Manager" object; main thread.
//
// Every upload makes its own client from the endpoint, the key pair and the
// security token it is given (they are never kept or logged). Finished
// uploads wait in ActionQueue, shared by every instance and alive for the
// whole run, and each frame the component delivers at most one of them, in
// finishing order, so the Lua callbacks spread over frames:
// - a put that can't start (no client for those settings, a file that can't
//   be read, a refused bucket or key) calls action(false) at once, inside
//   the call;
// - a put that finishes queues (true, action) or (false, action), delivered
//   in a later frame.
// The failure of a put goes to ExceptionLog. A null action is fine.

#include "kiln/base/ConcurrentQueue.h"
#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Manager {

class OSSManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.OSSManager";

    struct PutObjectResponse {
        bool result = false;
        System::Action<bool> action;
    };

    // The POST policy: {0} the expiration, {1} the largest object size.
    static constexpr const char* kPolicyFormat =
        "{{\"expiration\":\"{0}\",\"conditions\":[[\"content-length-range\",0,{1}]]}}";
    static constexpr const char* kPolicyTimeFormat = "yyyy-MM-dd'T'HH:mm:ss.fff'Z'";
    static constexpr int64_t kPolicyMaxBytes = int64_t{1} << 30;
    static constexpr int64_t kPolicyLifetimeMillis = int64_t{2} * 60 * 60 * 1000;

    void PutObject(std::string endpoint, std::string bucketName, std::string accessKeyId, std::string accessKeySecret,
                   std::string securityToken, std::string localFilePath, std::string remoteFilePath,
                   System::Action<bool> action);
    void PutBytes(std::string endpoint, std::string bucketName, std::string accessKeyId, std::string accessKeySecret,
                  std::string securityToken, std::vector<uint8_t> data, std::string remoteFilePath,
                  System::Action<bool> action);
    // Base64 (standard) of the UTF-8 policy text, expiring two hours from
    // the current UTC time.
    std::string GetPolicyContent() const;

    // Delivers at most one finished upload.
    void Update() override;

    // Finished uploads not delivered yet (a snapshot).
    static size_t PendingCount();
    // Drops the queued uploads (tests).
    static void ResetForTests();

private:
    // Base64 of the HMAC-SHA1 of data under key (UTF-8 bytes). Not used here.
    static std::string ComputeSignature(const std::string& data, const std::string& key);

    static System::Threading::ConcurrentQueue<PutObjectResponse>& ActionQueue();
};

} // namespace Manager
