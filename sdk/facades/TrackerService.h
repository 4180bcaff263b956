#pragma once
// What every tracker facade holds and does: the holder of its optional
// platform service, the probe that asks for it once, and the synchronous
// fire-and-forget call. An absent service makes each call a no-op (a text
// getter answers null); a failing call, a failing lookup included, goes to
// the catch log under the operation's label and stops there.
//
// The probe asks the platform lookup, or the lookup by the facade's
// DefaultProvider when it has one; the calls then use the holder's default
// service or the provider selection. Main thread.

#include "sdk/facades/SdkOperations.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "kiln/engine/Debug.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

template <class T>
class TrackerService {
public:
    // absentLine: written to the engine log when the probe's lookup finds
    // nothing. defaultProvider: the facade's static DefaultProvider, read at
    // every probe and call; null for facades without provider selection.
    explicit TrackerService(const char* absentLine = nullptr,
                            const std::optional<std::string>* defaultProvider = nullptr)
        : m_AbsentLine(absentLine), m_DefaultProvider(defaultProvider) {}

    bool Has() {
        return m_Probe.Has([this] {
            const bool found = SdkService<T>::GetService(Provider()) != nullptr;
            if (!found && m_AbsentLine) KilnEngine::Debug::Log(m_AbsentLine);
            return found;
        });
    }

    // The service the calls use; null when it is missing.
    std::shared_ptr<T> Target() {
        return m_DefaultProvider ? SelectProvider(m_Holder, *m_DefaultProvider) : m_Holder.Service();
    }

    SdkService<T>& Holder() { return m_Holder; }

    // body(T&) when the service is there. The label may be text or a
    // function giving it.
    template <class Label, class Body>
    void Call(const Label& label, Body&& body) {
        if (!Has()) return;
        Operations::SyncVoid(label, [&] { body(*Operations::Require(Target(), T::InterfaceName)); });
    }

    template <class Label, class Body>
    std::optional<std::string> Text(const Label& label, Body&& body) {
        if (!Has()) return std::nullopt;
        return Operations::Sync(label, std::optional<std::string>(), [&] {
            return body(*Operations::Require(Target(), T::InterfaceName));
        });
    }

private:
    std::optional<std::string> Provider() const {
        return m_DefaultProvider ? *m_DefaultProvider : std::optional<std::string>();
    }

    SdkService<T> m_Holder;
    ServiceProbe m_Probe;
    const char* m_AbsentLine;
    const std::optional<std::string>* m_DefaultProvider;
};

} // namespace Marlo
