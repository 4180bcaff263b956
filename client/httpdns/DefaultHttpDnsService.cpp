/*
 * Answers lookups through a process-wide resolver function that can be replaced at run time. The
 * public calls go through the base class's cache, which calls ResolveIpsAsync when a fresh answer
 * is needed. That creates a context, arms its time-out and starts the resolver; answer, error and
 * time-out all end in the context's completion.
 */
#include "client/httpdns/DefaultHttpDnsService.h"

#include "foundation/manager/DelegateManager.h"

#include <exception>
#include <mutex>

namespace CustomSdk {

namespace {

constexpr float kMillisPerSecond = 1000.0f;

struct ResolverSlot {
    std::mutex lock;
    DefaultHttpDnsService::Resolver resolver;
};

// A function-local static is built on first use, so the slot is ready even for a caller running
// during static initialisation.
ResolverSlot& Slot() {
    static ResolverSlot s_Slot;
    return s_Slot;
}

// Returns a copy, so the resolver runs with the lock released and may itself call SetResolver
// without deadlock.
DefaultHttpDnsService::Resolver CurrentResolver() {
    ResolverSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.resolver) return slot.resolver;
    return [](const std::string& host, System::Net::AddressFamily family, System::Net::Dns::Callback onDone) {
        System::Net::Dns::ResolveAsync(host, family, std::move(onDone));
    };
}

} // namespace

void DefaultHttpDnsService::SetResolver(Resolver resolver) {
    ResolverSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.resolver = std::move(resolver);
}

void DefaultHttpDnsService::ResetResolver() {
    SetResolver(nullptr);
}

void DefaultHttpDnsService::ResolveIps(const std::string& host, HttpDnsResultCallback callback, bool isForced) {
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetwork);
}

void DefaultHttpDnsService::ResolveIpv6s(const std::string& host, HttpDnsResultCallback callback, bool isForced) {
    ResolveWithCache(host, std::move(callback), isForced, System::Net::AddressFamily::InterNetworkV6);
}

void DefaultHttpDnsService::ResolveIpsAsync(const std::string& host, HttpDnsResultCallback callback,
                                            System::Net::AddressFamily family) {
    std::shared_ptr<HttpDnsContext> context = NewContext(host, std::move(callback));
    // NewContext has already applied the 2000 ms minimum, so this is at least 2 seconds; 3500 ms
    // gives 3.5.
    ArmTimeout(context, static_cast<float>(context->TimeoutMillis) / kMillisPerSecond, kTimeoutError);
    try {
        // The resolver lists only the family's addresses; a known name
        // without any is the "invalid host" failure, an unknown one the
        // resolver's own.
        CurrentResolver()(host, family, [context](System::Net::DnsAnswer answer) {
            if (!answer.ok) {
                context->Exception(std::move(answer.error));
                return;
            }
            DelegateManager::Add([context, addresses = std::move(answer.addresses)]() mutable {
                // Computed before the call below because the addresses are moved in one of its
                // arguments, and arguments have no fixed evaluation order.
                const bool success = !addresses.empty();
                context->Complete(success, success ? std::string() : kNoAddressError + context->Host,
                                  std::move(addresses));
            });
        });
    } catch (...) {
        // An exception thrown while starting the resolver becomes a failed result, so the callback
        // is still answered.
        context->Exception(std::current_exception());
    }
}

} // namespace CustomSdk
