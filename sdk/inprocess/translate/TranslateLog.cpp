/*
 * Turns a failure held as an exception_ptr into a telemetry event, reading the message by
 * rethrowing it; the start time, end time and length must be set beforehand, or they count as 0.
 */
#include "sdk/inprocess/translate/TranslateLog.h"

#include "sdk/core/NativeEx.h"
#include "sdk/inprocess/log/TolvaneLogger.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate {

namespace {

std::string MessageOf(const std::exception_ptr& e) {
    if (!e) return "";
    try {
        std::rethrow_exception(e);
    } catch (const Brenn::Base::NativeEx& error) {
        return error.Message.value_or("");
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "";
    }
}

} // namespace

void TranslateLog::SendLog(const std::exception_ptr& e) const {
    Tools::EventPayload extra;
    // Integer division drops the fraction: times of 1000 and 3900 give 2900 / 1000, sent as "2".
    extra["costTime"] = std::to_string((endTime - startTime) / 1000);
    extra["textLength"] = std::to_string(infoLength);
    extra["throwableStack"] = "";
    extra["throwableMessage"] = MessageOf(e);
    Core::Log::TolvaneLogger::Event(eventType, eventId, extra);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate
