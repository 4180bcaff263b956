#pragma once
// The object-storage client that OSSManager uploads through: a client made
// from an endpoint and a key pair (plus an optional security token), and an
// asynchronous put of a local file or a byte stream under an object key.
//
// BeginPutObject throws when the put can't begin (a file that can't be read,
// a bucket name or key the service refuses); otherwise the completion runs
// exactly once, on whatever thread the client finishes on (the signed HTTP
// client finishes on the main thread, in the frame loop), with the handle
// that BeginPutObject returned. EndPutObject on that handle throws the
// put's failure, or returns when the object was stored.
//
// Key secrets and tokens are arguments only: no client writes them to a
// log, an error text or a file.

#include <any>
#include <functional>
#include <istream>
#include <memory>
#include <string>

namespace ObjectStorage {

class IPutObjectAsyncResult {
public:
    virtual ~IPutObjectAsyncResult() = default;
    // The state value the caller gave BeginPutObject.
    virtual const std::any& AsyncState() const = 0;
    virtual bool IsCompleted() const = 0;
};

using PutObjectCompletion = std::function<void(const std::shared_ptr<IPutObjectAsyncResult>& result)>;

class IObjectStorageClient {
public:
    virtual ~IObjectStorageClient() = default;

    virtual std::shared_ptr<IPutObjectAsyncResult> BeginPutObject(const std::string& bucketName, const std::string& key,
                                                                  const std::string& localFilePath,
                                                                  PutObjectCompletion completion, std::any state) = 0;
    virtual std::shared_ptr<IPutObjectAsyncResult> BeginPutObject(const std::string& bucketName, const std::string& key,
                                                                  std::shared_ptr<std::istream> content,
                                                                  PutObjectCompletion completion, std::any state) = 0;
    virtual void EndPutObject(const std::shared_ptr<IPutObjectAsyncResult>& result) = 0;
};

class IObjectStorageClientFactory {
public:
    virtual ~IObjectStorageClientFactory() = default;
    // Throws (System::ArgumentException) for an endpoint or keys that can't
    // make a client.
    virtual std::shared_ptr<IObjectStorageClient> Create(const std::string& endpoint, const std::string& accessKeyId,
                                                         const std::string& accessKeySecret,
                                                         const std::string& securityToken) = 0;
};

// Where clients come from: the signed HTTP client (OssObjectStorageClient)
// unless a test installed another factory. Any thread.
class ObjectStorageClients {
public:
    static std::shared_ptr<IObjectStorageClient> Create(const std::string& endpoint, const std::string& accessKeyId,
                                                        const std::string& accessKeySecret,
                                                        const std::string& securityToken);
    // Null goes back to the signed HTTP client.
    static void SetFactory(std::shared_ptr<IObjectStorageClientFactory> factory);
    static void Reset();
};

} // namespace ObjectStorage
