/*
 * Looks up host names with getaddrinfo and returns the addresses as text, without duplicates.
 * Resolve blocks its caller; ResolveAsync runs it on a dedicated thread pool and calls back on
 * that pool's thread. The pool is created on first use under a lock, and both ResetForTests and
 * process exit drain it.
 */
#include "kiln/base/net/Dns.h"

#include "kiln/base/ThreadPool.h"
#include "kiln/base/net/HostName.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace System::Net {

namespace {

struct ResolverPool {
    std::mutex lock;
    std::unique_ptr<Threading::ThreadPool> pool;

    ~ResolverPool() {
        // Lets queued lookups finish before the process goes.
        std::unique_ptr<Threading::ThreadPool> last;
        {
            std::lock_guard<std::mutex> guard(lock);
            last = std::move(pool);
        }
    }
};

ResolverPool& Resolvers() {
    static ResolverPool s_Resolvers;
    return s_Resolvers;
}

bool Wanted(int family, AddressFamily asked) {
    switch (asked) {
    case AddressFamily::Any: return family == AF_INET || family == AF_INET6;
    case AddressFamily::InterNetwork: return family == AF_INET;
    case AddressFamily::InterNetworkV6: return family == AF_INET6;
    }
    return false;
}

std::string AddressText(const sockaddr* address) {
    // Large enough for either family; the zero fill leaves an empty string if inet_ntop fails.
    char text[INET6_ADDRSTRLEN] = {};
    // Everything but AF_INET is read as IPv6, so entries must pass Wanted first.
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof(text));
    } else {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof(text));
    }
    return text;
}

} // namespace

DnsAnswer Dns::Resolve(const std::string& host, AddressFamily family) {
    DnsAnswer answer;
    const std::string name(HostName::Unbracketed(host));
    if (!HostName::IsValid(name)) {
        answer.error = "Dns.Resolve, host:" + host + ", Exception:not a valid host name";
        return answer;
    }
    addrinfo hints{};
    // Both families always: a name without an address of the asked family
    // must read as known-but-empty, not as unknown.
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        answer.error = "Dns.Resolve, host:" + host + ", Exception:" + gai_strerror(code);
        return answer;
    }
    // Stays true when the filter leaves nothing: asking for IPv6 on an IPv4-only host gives ok
    // with no addresses.
    answer.ok = true;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (!entry->ai_addr || !Wanted(entry->ai_family, family)) continue;
        std::string text = AddressText(entry->ai_addr);
        // A linear search keeps the resolver's order.
        if (std::find(answer.addresses.begin(), answer.addresses.end(), text) == answer.addresses.end()) {
            answer.addresses.push_back(std::move(text));
        }
    }
    freeaddrinfo(found);
    return answer;
}

void Dns::ResolveAsync(std::string host, AddressFamily family, Callback onDone) {
    ResolverPool& resolvers = Resolvers();
    // Held until the item is queued, so ResetForTests cannot take the pool away in between.
    std::lock_guard<std::mutex> guard(resolvers.lock);
    if (!resolvers.pool) resolvers.pool = std::make_unique<Threading::ThreadPool>(kResolverThreads);
    // The lambda owns the host and callback, because the lookup may run after this call has
    // returned.
    resolvers.pool->QueueUserWorkItem([host = std::move(host), family, onDone = std::move(onDone)] {
        DnsAnswer answer = Resolve(host, family);
        if (onDone) onDone(std::move(answer));
    });
}

void Dns::ResetForTests() {
    ResolverPool& resolvers = Resolvers();
    // Declared outside the locked block so the join happens unlocked; a callback that calls
    // ResolveAsync would otherwise deadlock with it.
    std::unique_ptr<Threading::ThreadPool> pool;
    {
        std::lock_guard<std::mutex> guard(resolvers.lock);
        pool = std::move(resolvers.pool);
    }
    // Destroying the pool runs what is queued and joins its threads.
    pool.reset();
}

} // namespace System::Net
