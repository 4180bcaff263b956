#pragma once
// Launch::UpgradeInfoFetch: fetches the application-upgrade record for the
// upgrade prompt, as a routine of CoroutineManager stepped once per frame:
// up to kMaxAttempts plain GETs, kRetryIntervalSeconds of game time apart.
// A 404 ends it at once; a success ends it with the body. Each attempt has
// a time-out (kTimeoutSeconds), so a server that never answers cannot hold
// the prompt up. The callback runs once, on the main thread, unless the
// routine was stopped first.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Routine.h"

#include <string>

namespace Launch {

struct UpgradeInfoAnswer {
    enum class Kind {
        Answered, // text holds the body
        NotFound, // status 404
        Failed,   // every attempt failed; error holds the last failure
    };
    Kind kind = Kind::Failed;
    std::string text;
    std::string error;
    int attempts = 0;
};

class UpgradeInfoFetch {
public:
    static constexpr int kMaxAttempts = 5;
    static constexpr float kRetryIntervalSeconds = 3.0f;
    static constexpr int kTimeoutSeconds = 15;
    static constexpr long kNotFoundStatus = 404;

    using Callback = System::Action<const UpgradeInfoAnswer&>;

    // Runs the fetch on CoroutineManager; the handle stops it.
    static KilnEngine::Coroutine Start(std::string url, Callback done);
    static KilnEngine::Routine Run(std::string url, Callback done);
};

} // namespace Launch
