#pragma once
// The start signal at the root of every task chain. It behaves as a Source for
// the chain, with two differences a chain cannot observe but that matter:
//  - the dispatch takes the awaiter out of the slot, so a finished run is not
//    kept alive by its root (its awaiters may hold functions that hold the
//    chain, which would otherwise form a cycle that is never reclaimed);
//  - there is one slot per thread. A run subscribes and dispatches on one
//    stack, so runs of one chain started on different threads at the same
//    moment no longer take each other's awaiter.
// Used by Tasker only.

#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Brenn::Base::Api::detail {

class TaskerRoot : public IAwaitable<int> {
public:
    static constexpr int DispatchValue = -1;

    TaskerRoot();

    // Stores the awaiter for the calling thread, replacing its earlier one.
    void Await(std::shared_ptr<IAwaiter<int>> awaiter) override;

    // Delivers OnSuccess(-1) to the calling thread's awaiter and empties its
    // slot; nothing when that slot is empty.
    std::function<void()> DispatchAction() const;

private:
    struct Slots {
        mutable std::mutex m_Lock;
        std::vector<std::pair<std::thread::id, std::shared_ptr<IAwaiter<int>>>> m_Base;
    };

    std::shared_ptr<Slots> m_Slots;
};

} // namespace Brenn::Base::Api::detail
