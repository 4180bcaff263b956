#pragma once
// SDK telemetry: the running platform's name as the log gateway and the
// device service report it, and the record of one application open
// ("client_open") with the open count it keeps in the preferences.
//
// The client address the record carries is the one the gateway host router
// last saw in an answer; the router lives in a later layer, so it installs
// its getter here (SetClientAddressSource). Without one the address is "".

#include "kiln/engine/RuntimePlatform.h"
#include "sdk/core/EventPayload.h"

#include <functional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

class BigDataEventHelper {
public:
    // The preferences key (an integer) of the open count.
    static constexpr const char* KeyOpenTimes = "big_data_open_times";

    // Name of KilnEngine::Application::platform().
    static std::string GetPlatform();
    // "OS X" (macOS player or editor), "Windows" (player or editor), "iOS",
    // "Android", "Linux" (player or editor), "WebGL", "Xbox" (Xbox One),
    // "Switch"; any other platform by its enumerator name (a value outside the
    // enumeration by its number).
    static std::string GetPlatform(KilnEngine::RuntimePlatform platform);

    // Counts one open: the stored count plus one, stored and returned.
    static int GetOpenTimes();
    // The client-open record as a map of its JSON members (counting one open).
    // The device and package services come from the service pool; a missing
    // one leaves its members null.
    static EventPayload GetClientOpen();

    // Main-thread facts; an empty source goes back to "".
    static void SetClientAddressSource(std::function<std::string()> source);
    static void ResetForTests();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
