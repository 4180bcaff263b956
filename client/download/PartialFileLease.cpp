/*
 * Keeps one process-wide set of path strings under a mutex; a lease's constructor inserts its path
 * and its destructor takes it out.
 */
#include "client/download/PartialFileLease.h"

#include <mutex>
#include <unordered_set>

namespace Networking {

namespace {

struct Leases {
    std::mutex lock;
    std::unordered_set<std::string> paths;
};

Leases& Held() {
    static Leases s_Leases;
    return s_Leases;
}

} // namespace

PartialFileLease::PartialFileLease(std::string path) : m_Path(std::move(path)) {
    Leases& leases = Held();
    std::lock_guard<std::mutex> guard(leases.lock);
    // Paths are compared as plain text, so two spellings of one file count as different.
    m_Acquired = leases.paths.insert(m_Path).second;
}

PartialFileLease::~PartialFileLease() {
    // A refused lease must not erase the path, which still belongs to another holder.
    if (!m_Acquired) return;
    Leases& leases = Held();
    std::lock_guard<std::mutex> guard(leases.lock);
    leases.paths.erase(m_Path);
}

size_t PartialFileLease::HeldCount() {
    Leases& leases = Held();
    std::lock_guard<std::mutex> guard(leases.lock);
    return leases.paths.size();
}

} // namespace Networking
