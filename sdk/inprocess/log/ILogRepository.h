#pragma once
// A record stream's repository: Put stores one record, Get hands out the
// next batch (the stored records as JSON values, oldest first) with the
// action that removes exactly those records from the store and the one that
// puts them back when they did not go. Both are cold:
// nothing happens until they are awaited, and then synchronously.

#include "sdk/core/CrossVoid.h"
#include "sdk/core/IAwaitable.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

struct LogBatch {
    std::vector<nlohmann::ordered_json> data;
    std::function<void()> clean;   // removes these records (by the keys they were read with)
    std::function<void()> release; // puts them back for a later batch (the upload failed)
};

template <class T>
class ILogRepository {
public:
    virtual ~ILogRepository() = default;
    virtual std::shared_ptr<Brenn::Base::Api::IAwaitable<Brenn::Base::Boxed::CrossVoid>> Put(T datum) = 0;
    virtual std::shared_ptr<Brenn::Base::Api::IAwaitable<LogBatch>> Get() = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
