/*
 * Await files an awaiter under the calling thread's id, and the function from DispatchAction looks
 * up the id of whichever thread runs it. Both reach the same list through a shared pointer and
 * under its lock.
 */
#include "sdk/core/TaskerRoot.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>

namespace Brenn::Base::Api::detail {

TaskerRoot::TaskerRoot() : m_Slots(std::make_shared<Slots>()) {}

void TaskerRoot::Await(std::shared_ptr<IAwaiter<int>> awaiter)
{
    if (!awaiter) {
        throw System::ArgumentNullException("Tasker.Await, awaiter is null");
    }
    const auto self = std::this_thread::get_id();
    std::lock_guard lock(m_Slots->m_Lock);
    auto& slots = m_Slots->m_Base;
    auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& entry) { return entry.first == self; });
    if (it != slots.end()) {
        it->second = std::move(awaiter);
    } else {
        slots.emplace_back(self, std::move(awaiter));
    }
}

std::function<void()> TaskerRoot::DispatchAction() const
{
    // Captures the shared list, not this, so the action still works after the TaskerRoot is gone.
    return [slots = m_Slots] {
        const auto self = std::this_thread::get_id();
        std::shared_ptr<IAwaiter<int>> current;
        {
            std::lock_guard lock(slots->m_Lock);
            auto& list = slots->m_Base;
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == self; });
            if (it == list.end()) {
                return;
            }
            current = std::move(it->second);
            list.erase(it);
        }
        // Runs after the lock is released, because an awaiter that calls Await on this root would
        // otherwise block on the mutex.
        current->OnSuccess(DispatchValue);
    };
}

} // namespace Brenn::Base::Api::detail
