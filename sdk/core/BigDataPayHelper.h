#pragma once
// Holder of the pay event payload while one pay flow runs: the pay flow sets
// it when a pay begins and cleans it when the flow ends, successfully or not;
// meanwhile the package service answers its event payload with this map.
// Read and written on the main loop.

#include "sdk/core/EventPayload.h"

#include <memory>
#include <mutex>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

class BigDataPayHelper {
public:
    // The pay-centre card of the big-data payload: never part of the event payload.
    static constexpr const char* CustomerPayInfoKey = "customerPayInfo";

    // The single instance, made on first use (safe from any thread).
    static BigDataPayHelper& Instance();

    // Stores a new map: the entries of `eventPayload`, then those of
    // `bigDataPayload` over them, except "customerPayInfo". Either may be
    // null. Gives the stored map (the owner for the checked clean).
    static std::shared_ptr<const EventPayload> SetEventPayload(const EventPayload* eventPayload, const EventPayload* bigDataPayload);
    // The stored map, or null when none is set.
    static std::shared_ptr<const EventPayload> GetEventPayload();
    static void CleanEventPayload();
    // Cleans the stored map only while it is `owner` (what SetEventPayload
    // stored for that purchase): a purchase that ends never clears the map
    // of another one that began after it.
    static void CleanEventPayload(const std::shared_ptr<const EventPayload>& owner);

private:
    BigDataPayHelper() = default;

    mutable std::mutex m_Lock;
    std::shared_ptr<const EventPayload> m_EventPaylaod;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
