#pragma once
// Notes, on the calling thread only, the references a proxy call registers
// while it converts its arguments, so a call that fails before it is sent
// can take them back: the native side never saw those ids.
//
//   ReferenceJournal journal;     // notes this thread's registrations
//   ... convert the arguments ...
//   journal.Commit();             // sent: keep them
//   // leaving without Commit releases every id noted

#include "sdk/bridge/api/IReferenceManager.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Wendal::Cross::Impl {

class ReferenceJournal {
public:
    ReferenceJournal();
    ~ReferenceJournal();
    ReferenceJournal(const ReferenceJournal&) = delete;
    ReferenceJournal& operator=(const ReferenceJournal&) = delete;

    void Commit() noexcept { m_Committed = true; }

    // Called by the registry for each id it hands out.
    static void Note(const std::shared_ptr<Api::IReferenceManager>& manager, int64_t id);

private:
    ReferenceJournal* m_Outer;
    bool m_Committed = false;
    std::vector<std::pair<std::weak_ptr<Api::IReferenceManager>, int64_t>> m_Noted;
};

} // namespace Wendal::Cross::Impl
