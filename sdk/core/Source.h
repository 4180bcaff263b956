#pragma once
// A start signal: Await only stores the awaiter (replacing any earlier one);
// the callback from DispatchAction delivers OnSuccess(-1) to the awaiter held
// at the moment of the call. Dispatching does not clear the slot, so a second
// dispatch reaches the same awaiter again. Dispatching before any Await does
// nothing.
//
// The slot lives in a shared cell, so a dispatch callback stays valid (and
// keeps the awaiter alive) after the Source itself is gone. The cell is
// locked only to read or replace the awaiter, never while it runs.

#include "sdk/core/IAwaitable.h"
#include "sdk/core/IAwaiter.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Brenn::Base::Api {

class Source : public IAwaitable<int> {
public:
    // The value a dispatch delivers; it carries nothing but the start.
    static constexpr int DispatchValue = -1;

    Source();

    // Null awaiter: ArgumentNullException.
    void Await(std::shared_ptr<IAwaiter<int>> awaiter) override;

    // A new callback bound to this source on every call.
    std::function<void()> DispatchAction() const;

private:
    struct Slot {
        std::mutex m_Lock;
        std::shared_ptr<IAwaiter<int>> m_Base;
    };

    std::shared_ptr<Slot> m_Slot;
};

} // namespace Brenn::Base::Api
