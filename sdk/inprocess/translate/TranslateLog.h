#pragma once
// The report of a failed direct translation: how long it took, how long the
// text was (never the text) and the failure's message, as the telemetry
// event "googleTranslateError" / "translateError". C++ failures carry no
// stack, so "throwableStack" is empty.

#include <cstdint>
#include <exception>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate {

class TranslateLog {
public:
    std::string eventType = "googleTranslateError";
    std::string eventId = "translateError";

    void SetStartTime(int64_t time) { startTime = time; }
    void SetEndTime(int64_t time) { endTime = time; }
    void SetInfoLength(int32_t length) { infoLength = length; }
    void SendLog(const std::exception_ptr& e) const;

private:
    int64_t startTime = 0;
    int64_t endTime = 0;
    int32_t infoLength = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate
