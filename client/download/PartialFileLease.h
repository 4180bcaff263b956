#pragma once
// PartialFileLease: at most one writer per partial file inside the process.
// A batch may list the same partial file twice, and the workers of a closed
// batch may still be finishing while the next batch starts; both would
// otherwise write one file from two threads. Workers hold a lease for the
// whole attempt at a file and skip a file whose lease is taken.
//
// The set of leased paths empties itself as leases end, so it needs no
// test reset. Any thread.

#include <string>

namespace Networking {

class PartialFileLease {
public:
    explicit PartialFileLease(std::string path);
    ~PartialFileLease();
    PartialFileLease(const PartialFileLease&) = delete;
    PartialFileLease& operator=(const PartialFileLease&) = delete;

    // False when another lease holds the path.
    bool Acquired() const noexcept { return m_Acquired; }

    // Leases held right now (diagnostics, tests).
    static size_t HeldCount();

private:
    std::string m_Path;
    bool m_Acquired = false;
};

} // namespace Networking
