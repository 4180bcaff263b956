/*
 * Gets the time from one of the configured servers and feeds a clock that is published again on
 * each frame. Start hands the address list to the Synchronise routine, which goes round the
 * servers until a request succeeds or the attempts run out. OnReply then stores the server's
 * second together with the real time of its arrival. Update does nothing until that pair exists,
 * then publishes the stored second plus the whole seconds since, so no error builds up from frame
 * to frame.
 */
#include "foundation/manager/UtcManager.h"

#include "foundation/manager/UtcData.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/ServerTimeSettings.h"
#include "foundation/seams/WebGet.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/YieldInstructions.h"

#include <cmath>
#include <memory>

using Foundation::Seams::CatchLog;
using Foundation::Seams::IWebGetRequest;
using Foundation::Seams::ServerTimeSettings;
using Foundation::Seams::WebGet;

namespace {

constexpr const char* kTimeoutError = "Request timeout";
constexpr const char* kNotStartedError = "Request could not be made";

std::string TimeUrl(const std::string& address) {
    return address + "?time=" + std::to_string(System::Clock::UtcNowSeconds());
}

} // namespace

void UtcManager::Start() {
    std::vector<std::string> addresses = ServerTimeSettings::Current().TimeServers();
    if (addresses.empty()) return;
    StartCoroutine(Synchronise(std::move(addresses)));
}

void UtcManager::Update() {
    if (m_Unixtime <= 0) return;
    const double elapsed = KilnEngine::Time::realtimeSinceStartupAsDouble() - m_StartTime;
    // Counted from the reply, not from the last frame: a reply of 1000 taken at real time 20.0
    // gives 3.7 elapsed at 23.7, so 1003 is published.
    const int64_t seconds = elapsed > 0.0 ? static_cast<int64_t>(std::floor(elapsed)) : 0;
    ServerTimeSettings::Current().SetUtcNow(static_cast<int32_t>(m_Unixtime + seconds));
}

bool UtcManager::OnReply(const std::string& address, const std::string& text) {
    std::optional<System::Json::ordered_json> json = System::Json::TryParseValue(text);
    if (json && json->is_object()) {
        try {
            UtcData data = System::Json::FromJson<UtcData>(*json);
            // Zero and below are refused because Update reads m_Unixtime <= 0 as "no time yet".
            if (data.unixtime > 0) {
                m_Unixtime = data.unixtime;
                m_StartTime = KilnEngine::Time::realtimeSinceStartupAsDouble();
                ServerTimeSettings::Current().SetUtcNow(data.unixtime);
                return true;
            }
        } catch (const System::FormatException&) {
            // Falls through to the parse error below.
        }
    }
    CatchLog::DoCatchLog("UtcManager.OnGet, Parse Error. url:" + address + ", text:" + text);
    return false;
}

// The list is taken by value so that it lives in the coroutine frame and outlasts Start. It must
// not be empty, since the index is taken modulo its size; Start checks that.
KilnEngine::Routine UtcManager::Synchronise(std::vector<std::string> addresses) {
    int32_t attempt = 0;
    size_t index = 0;
    while (true) {
        ++attempt;
        index %= addresses.size();
        const std::string address = addresses[index];

        std::unique_ptr<IWebGetRequest> request = WebGet::Current().Get(TimeUrl(address), kRequestTimeoutSeconds);
        const double started = KilnEngine::Time::realtimeSinceStartupAsDouble();
        // Our own deadline too: a client that never completes must not stall the clock forever.
        if (request && !request->IsDone()) {
            co_await KilnEngine::WaitUntil{[&] {
                return request->IsDone() ||
                       KilnEngine::Time::realtimeSinceStartupAsDouble() - started >= kRequestTimeoutSeconds;
            }};
        }

        bool succeeded = false;
        std::string text;
        std::string error;
        if (!request) {
            error = kNotStartedError;
        } else if (!request->IsDone()) {
            error = kTimeoutError;
        } else if (request->Succeeded()) {
            succeeded = true;
            text = request->Text();
        } else {
            error = request->Error();
        }
        // Let go of the request before the pause, even one that timed out and is still running.
        request.reset();

        if (succeeded) {
            // A reply that doesn't parse is not retried.
            OnReply(address, text);
            co_return;
        }

        // The next attempt asks the next server: with 3 addresses the indexes run 0, 1, 2, 0 and
        // so on.
        ++index;
        m_ErrCount += 1.0f;
        if (m_ErrCount < LIMIT_ERROR_COUNT)
            CatchLog::DoCatchLog("UtcManager.OnGet, Network Error. url:" + address + ", err:" + error);
        if (attempt >= MAX_RETRY_COUNT) co_return;
        co_await KilnEngine::WaitForSecondsRealtime{kRetryPauseSeconds};
    }
}
