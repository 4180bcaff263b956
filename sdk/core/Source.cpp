/*
 * Stores an awaiter in a shared slot and hands out callbacks that signal it; they capture the
 * slot, not the Source.
 */
#include "sdk/core/Source.h"

#include "kiln/base/Exceptions.h"

#include <utility>

namespace Brenn::Base::Api {

Source::Source() : m_Slot(std::make_shared<Slot>()) {}

void Source::Await(std::shared_ptr<IAwaiter<int>> awaiter)
{
    if (!awaiter) {
        throw System::ArgumentNullException("Source.Await, awaiter is null");
    }
    std::lock_guard lock(m_Slot->m_Lock);
    m_Slot->m_Base = std::move(awaiter);
}

std::function<void()> Source::DispatchAction() const
{
    return [slot = m_Slot] {
        std::shared_ptr<IAwaiter<int>> current;
        {
            std::lock_guard lock(slot->m_Lock);
            // Copied so that OnSuccess runs unlocked and may itself call Await on this source
            // without deadlocking.
            current = slot->m_Base;
        }
        if (current) {
            current->OnSuccess(DispatchValue);
        }
    };
}

} // namespace Brenn::Base::Api
