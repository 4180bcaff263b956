/*
 * Stores log records as JSON text in a DBLogStorage and gives them back in batches. Put serialises
 * a record inside an awaitable and saves it; Get takes a batch from the store, parses each text
 * and returns the records with two closures, clean and release, which carry the batch's keys back
 * to the store. Awaitables and closures hold the store by shared pointer and never the repository
 * itself, so they still work once the repository is gone.
 */
#pragma once
// StorageRepository<T>: a repository over its own DBLogStorage, bounded by
// the limits it is made with: at most maxLocalCount records and maxLocalKib
// KiB of record text are kept (the oldest give way), a batch holds at most
// maxSendCount records. Records are stored as their JSON text.
//
//   StorageRepository<EventBean> events("brenn_event", 100, 100, 200);

#include "kiln/base/Json.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/EventPayload.h"
#include "sdk/inprocess/absobject/AbsLogRepository.h"
#include "sdk/inprocess/log/DBLogStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

// A record's stored text.
template <class T>
std::string RecordText(const T& datum) {
    return System::Json::Serialize(datum);
}
// Chosen over the template for an EventPayload. Its pairs become one JSON object in iteration
// order; should a name occur twice, it would keep its first place and its last value.
inline std::string RecordText(const Tools::EventPayload& datum) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [name, value] : datum) json[name] = value;
    return System::Json::SerializeValue(json);
}

template <class T>
class StorageRepository : public AbsObject::AbsLogRepository<T> {
public:
    // The store gets each limit raised to at least 1, while the public fields keep the values as
    // passed. A maxLocalKib of 200 becomes 204800 bytes; 0 or -5 becomes 1024.
    StorageRepository(std::string key, int64_t maxLocalCount, int64_t maxSendCount, int64_t maxLocalKib)
        : key(std::move(key)), maxLocalCount(maxLocalCount), maxSendCount(maxSendCount), maxLocalKib(maxLocalKib),
          db(std::make_shared<DBLogStorage>(Positive(maxLocalCount), Positive(maxLocalKib) * 1024, Positive(maxSendCount))) {
        // The member is named explicitly because the parameter of the same name has already been
        // moved from.
        db->InitStorage(this->key);
    }

    std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> Put(T datum) override {
        using Brenn::Base::Api::Awaitable;
        auto store = db;
        return Awaitable::Create<Brenn::Base::Boxed::CrossVoid>(
            [store, datum = std::move(datum)]() {
                store->Save(RecordText(datum));
                return Brenn::Base::Boxed::CrossVoid{};
            },
            Awaitable::AwaitableFlags::TryCaught);
    }

    std::shared_ptr<Brenn::Base::Api::IAwaitable<LogBatch>> Get() override {
        using Brenn::Base::Api::Awaitable;
        auto store = db;
        return Awaitable::Create<LogBatch>(
            [store]() {
                LogBatch batch;
                std::vector<int64_t> keys;
                for (const DBLogStorage::Entry& entry : store->Batch()) {
                    keys.push_back(entry.key);
                    batch.data.push_back(System::Json::ParseValue(entry.text));
                }
                // This closure copies the keys and the next one moves them; in the opposite order
                // clean would hold an empty list.
                batch.clean = [store, keys] { store->Remove(keys); };
                batch.release = [store, keys = std::move(keys)] { store->Release(keys); };
                return batch;
            },
            Awaitable::AwaitableFlags::TryCaught);
    }

    const std::shared_ptr<DBLogStorage>& storage() const noexcept { return db; }

    const std::string key;
    const int64_t maxLocalCount;
    const int64_t maxSendCount;
    const int64_t maxLocalKib;

private:
    static size_t Positive(int64_t value) { return value > 0 ? static_cast<size_t>(value) : 1; }

    std::shared_ptr<DBLogStorage> db;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
