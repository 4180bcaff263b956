#pragma once
// OssObjectStorageClient: the object-storage client over HTTP. A put is one
// PUT of the whole object, signed with the OSS header scheme (OssSignature.h)
// and sent through the engine's web requests, so it runs in the frame loop:
// BeginPutObject is for the main thread, and the completion runs there too,
// in a later frame.
//
// - Endpoint: "host", "host:port", "http://host[:port]" or
//   "https://host[:port]" (https when no scheme is given). Objects are
//   addressed as https://<bucket>.<host>/<key>, or path style
//   (http://127.0.0.1:port/<bucket>/<key>) when the host is an address or
//   "localhost".
// - Bucket names: 3 to 63 of a-z, 0-9 and '-', not starting or ending with
//   '-'; object keys: 1 to 1023 bytes, not starting with '/' or '\'.
// - Headers: Date, Content-Type ("application/octet-stream"), Content-MD5,
//   "x-oss-security-token" when a token is given, and Authorization.
// - A put fails (EndPutObject throws ObjectStorageException) when no answer
//   came or the service answered an error status; its text carries the
//   service's error code and message, never the secret or the token.

#include "client/web/ObjectStorageClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ObjectStorage {

class OssObjectStorageClient : public IObjectStorageClient, public std::enable_shared_from_this<OssObjectStorageClient> {
public:
    static constexpr const char* kContentType = "application/octet-stream";
    static constexpr size_t kMinBucketName = 3;
    static constexpr size_t kMaxBucketName = 63;
    static constexpr size_t kMaxObjectKey = 1023;

    // System::ArgumentException for an unusable endpoint or an empty key id
    // or secret (the text names the endpoint only).
    OssObjectStorageClient(std::string endpoint, std::string accessKeyId, std::string accessKeySecret,
                           std::string securityToken);

    std::shared_ptr<IPutObjectAsyncResult> BeginPutObject(const std::string& bucketName, const std::string& key,
                                                          const std::string& localFilePath,
                                                          PutObjectCompletion completion, std::any state) override;
    std::shared_ptr<IPutObjectAsyncResult> BeginPutObject(const std::string& bucketName, const std::string& key,
                                                          std::shared_ptr<std::istream> content,
                                                          PutObjectCompletion completion, std::any state) override;
    void EndPutObject(const std::shared_ptr<IPutObjectAsyncResult>& result) override;

    // The URL an object is put to.
    std::string ObjectUrl(const std::string& bucketName, const std::string& key) const;

    // Puts still waiting for their answer.
    static size_t PendingCount();
    // Drops the waiting puts (their requests are aborted, no completion runs).
    static void ResetForTests();

private:
    std::shared_ptr<IPutObjectAsyncResult> BeginPut(const std::string& bucketName, const std::string& key,
                                                    std::vector<uint8_t> body, PutObjectCompletion completion,
                                                    std::any state);

    std::string m_Scheme;
    std::string m_Host; // with ":port" when one was given
    bool m_PathStyle = false;
    std::string m_AccessKeyId;
    std::string m_AccessKeySecret;
    std::string m_SecurityToken;
};

} // namespace ObjectStorage
