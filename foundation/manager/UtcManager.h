#pragma once
// UtcManager: fetches the server time once from the configured time servers
// and then keeps the configuration's server time (AppConst.s_UtcNow) moving
// with real time, every frame.
//
// When it starts with time servers configured, a routine asks them in turn,
// GET "{0}?time={1}" (address, local unix seconds), each request with a
// 20 s time-out, at most MAX_RETRY_COUNT attempts 0.5 s apart. A reply that
// is not {"unixtime": n} with n > 0 ends the synchronisation without retry.
// Failures go to the telemetry's catch log, only the first two of the
// manager's life. It synchronises once per life of the component.
//
// The real time since start-up is kept in double: a float would round it to
// half a second within months of uptime and make the clock jump.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

class UtcManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "UtcManager";
    static constexpr int32_t LIMIT_ERROR_COUNT = 3;
    static constexpr int32_t MAX_RETRY_COUNT = 30;
    static constexpr int kRequestTimeoutSeconds = 20;
    static constexpr float kRetryPauseSeconds = 0.5f;

    void Start() override;
    void Update() override;

private:
    KilnEngine::Routine Synchronise(std::vector<std::string> addresses);
    // True when the reply set the server time.
    bool OnReply(const std::string& address, const std::string& text);

    int32_t m_Unixtime = 0;
    double m_StartTime = 0.0;
    float m_ErrCount = 0.0f;
};
