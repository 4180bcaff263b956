#include "sdk/bridge/impl/ReferenceJournal.h"

namespace Wendal::Cross::Impl {

namespace {

thread_local ReferenceJournal* t_Current = nullptr;

} // namespace

ReferenceJournal::ReferenceJournal() : m_Outer(t_Current) { t_Current = this; }

ReferenceJournal::~ReferenceJournal() {
    t_Current = m_Outer;
    if (m_Committed) return;
    for (const auto& [manager, id] : m_Noted) {
        if (auto live = manager.lock()) {
            try {
                live->UnRef(id);
            } catch (...) {
                // Releasing is best effort; the call's own failure is what the caller sees.
            }
        }
    }
}

void ReferenceJournal::Note(const std::shared_ptr<Api::IReferenceManager>& manager, int64_t id) {
    if (t_Current != nullptr) t_Current->m_Noted.emplace_back(manager, id);
}

} // namespace Wendal::Cross::Impl
