#pragma once
// System::Net::Dns: the system resolver (getaddrinfo). Lookups block, so the
// asynchronous form runs them on the resolver's own worker threads, never
// on the shared pool. Names are checked first: an empty or malformed name
// fails at once without a query.

#include "kiln/base/net/AddressFamily.h"
#include "kiln/base/net/DnsAnswer.h"

#include <functional>
#include <string>

namespace System::Net {

class Dns {
public:
    // Lookups that may block at the same time; more wait in line.
    static constexpr size_t kResolverThreads = 4;

    using Callback = std::function<void(DnsAnswer)>;

    // Blocks on the calling thread. IPv6 literals may come in brackets.
    static DnsAnswer Resolve(const std::string& host, AddressFamily family);

    // Resolves on a resolver thread and calls onDone there (exactly once;
    // an empty onDone is allowed). Never blocks the caller.
    static void ResolveAsync(std::string host, AddressFamily family, Callback onDone);

    // Waits for queued lookups (their callbacks run) and stops the resolver
    // threads; the next lookup starts new ones.
    static void ResetForTests();
};

} // namespace System::Net
