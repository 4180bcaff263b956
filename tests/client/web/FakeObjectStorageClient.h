/*
 * Replaces the upload SDK from factory to result. The factory makes clients that share one store,
 * a client turns each begin into a recorded put, and the test picks a put by index and finishes
 * it. Finishing sets the flags of the result and runs the completion; a completion that passes the
 * result to EndPutObject learns there, by an exception or its absence, how the put ended.
 */
#pragma once
// A fake object store for OSSManager tests: clients record every put, and
// the test finishes each put when it likes, on a worker thread of its own
// as the real SDK would. Begin can be made to fail, client creation too.

#include "client/web/ObjectStorageClient.h"
#include "client/web/ObjectStorageException.h"
#include "kiln/base/Exceptions.h"

#include <any>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ClientWebTests {

class FakePutResult : public ObjectStorage::IPutObjectAsyncResult {
public:
    explicit FakePutResult(std::any state) : m_State(std::move(state)) {}
    const std::any& AsyncState() const override { return m_State; }
    bool IsCompleted() const override { return completed.load(); }

    // Atomic because the worker thread sets both flags while other threads may read them. This one
    // tells that the put is over, succeeded tells how.
    std::atomic<bool> completed{false};
    std::atomic<bool> succeeded{false};

private:
    std::any m_State;
};

// What one begin was given. Either localFile or bytes is filled, depending on the overload used.
// Copies share the result, so flags set through a copy are seen by whoever holds the result.
struct FakePut {
    std::string endpoint, accessKeyId, bucket, key, localFile, bytes;
    ObjectStorage::PutObjectCompletion completion;
    std::shared_ptr<FakePutResult> result;
};

// The lock guards the list of puts only; failBegin is atomic and can be switched at any time
// without it.
class FakeObjectStore {
public:
    // Begin throws for every put while set.
    std::atomic<bool> failBegin{false};

    size_t PutCount() const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Puts.size();
    }
    // Returns a copy, since a reference could dangle once another put makes the vector grow. An
    // index past the end throws std::out_of_range.
    FakePut Put(size_t index) const {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Puts.at(index);
    }
    // The returned index is the one Put and FinishOnWorker take; the first put gets 0.
    size_t Add(FakePut put) {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Puts.push_back(std::move(put));
        return m_Puts.size() - 1;
    }

    // Finishes the put on a new thread and waits for that thread, so puts
    // finish in the order the test finishes them.
    void FinishOnWorker(size_t index, bool success) {
        // Works on a copy so that the lock is free while the completion runs. A completion that
        // begins the next put calls Add, which would otherwise wait forever.
        FakePut put = Put(index);
        std::thread worker([put, success] {
            // Success is written before completed, so a thread that sees the put completed also
            // reads its final outcome.
            put.result->succeeded = success;
            put.result->completed = true;
            if (put.completion) put.completion(put.result);
        });
        // The calling thread is blocked here, so a completion must not wait for anything that
        // thread has yet to do.
        worker.join();
    }

private:
    mutable std::mutex m_Lock;
    std::vector<FakePut> m_Puts;
};

class FakeObjectStorageClient : public ObjectStorage::IObjectStorageClient {
public:
    FakeObjectStorageClient(std::shared_ptr<FakeObjectStore> store, std::string endpoint, std::string accessKeyId)
        : m_Store(std::move(store)), m_Endpoint(std::move(endpoint)), m_AccessKeyId(std::move(accessKeyId)) {}

    std::shared_ptr<ObjectStorage::IPutObjectAsyncResult> BeginPutObject(const std::string& bucketName,
                                                                         const std::string& key,
                                                                         const std::string& localFilePath,
                                                                         ObjectStorage::PutObjectCompletion completion,
                                                                         std::any state) override {
        // Records the path without opening the file, so a test can pass one that doesn't exist.
        return Begin(bucketName, key, localFilePath, {}, std::move(completion), std::move(state));
    }
    std::shared_ptr<ObjectStorage::IPutObjectAsyncResult> BeginPutObject(const std::string& bucketName,
                                                                         const std::string& key,
                                                                         std::shared_ptr<std::istream> content,
                                                                         ObjectStorage::PutObjectCompletion completion,
                                                                         std::any state) override {
        // Reads the stream to its end at once, so the bytes stay available after the caller drops
        // it. A null stream is recorded as empty content.
        std::string bytes = content ? std::string(std::istreambuf_iterator<char>(*content), std::istreambuf_iterator<char>()) : std::string();
        return Begin(bucketName, key, {}, std::move(bytes), std::move(completion), std::move(state));
    }
    void EndPutObject(const std::shared_ptr<ObjectStorage::IPutObjectAsyncResult>& result) override {
        // A null result or one of another type ends like a failed put. So does a put not finished
        // yet, because succeeded starts as false: this call never waits.
        auto* fake = dynamic_cast<FakePutResult*>(result.get());
        if (!fake || !fake->succeeded)
            throw ObjectStorage::ObjectStorageException("fake store: the put failed", 500, "InternalError");
    }

private:
    std::shared_ptr<ObjectStorage::IPutObjectAsyncResult> Begin(const std::string& bucket, const std::string& key,
                                                                std::string localFile, std::string bytes,
                                                                ObjectStorage::PutObjectCompletion completion,
                                                                std::any state) {
        // Held for the whole call, so the store can't vanish between the checks and Add. Both
        // refusals come before anything is recorded, which leaves PutCount unchanged.
        std::shared_ptr<FakeObjectStore> store = m_Store.lock();
        if (!store) throw System::InvalidOperationException("fake store: gone");
        if (store->failBegin) throw System::InvalidOperationException("fake store: begin refused");
        FakePut put{m_Endpoint, m_AccessKeyId, bucket, key, std::move(localFile), std::move(bytes),
                    std::move(completion), std::make_shared<FakePutResult>(std::move(state))};
        // Taken before the put is moved into the store, which leaves the local put without its
        // result.
        auto result = put.result;
        store->Add(std::move(put));
        return result;
    }

    // Weak: the store keeps completions, which keep their client.
    std::weak_ptr<FakeObjectStore> m_Store;
    std::string m_Endpoint;
    std::string m_AccessKeyId;
};

class FakeObjectStorageFactory : public ObjectStorage::IObjectStorageClientFactory {
public:
    explicit FakeObjectStorageFactory(std::shared_ptr<FakeObjectStore> store) : m_Store(std::move(store)) {}

    std::shared_ptr<ObjectStorage::IObjectStorageClient> Create(const std::string& endpoint,
                                                                const std::string& accessKeyId,
                                                                const std::string& accessKeySecret,
                                                                const std::string&) override {
        // Counted before the check, so attempts that end in the exception are included.
        ++created;
        // An empty endpoint or secret is refused, while an empty access key id passes and is just
        // recorded with the puts.
        if (endpoint.empty() || accessKeySecret.empty())
            throw System::ArgumentException("fake store: no client for endpoint '" + endpoint + "'");
        return std::make_shared<FakeObjectStorageClient>(m_Store, endpoint, accessKeyId);
    }

    std::atomic<int> created{0};

private:
    // A strong reference, unlike the one in the clients: clients can work as long as the factory
    // or the test still holds the store.
    std::shared_ptr<FakeObjectStore> m_Store;
};

} // namespace ClientWebTests
