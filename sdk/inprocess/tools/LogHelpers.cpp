/*
 * Sends the login, pay and error events down one path: the exception goes through ErrorDetails,
 * and the result goes to TolvaneLogger under the helper's own event type. A null exception yields
 * an empty extra map, so ordinary steps and failures need no separate calls.
 */
#include "sdk/inprocess/tools/LogHelpers.h"

#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/tools/ErrorDetails.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

using Core::Log::TolvaneLogger;

void LoginLogHelper::Event(const std::string& step, const std::exception_ptr& exp) {
    TolvaneLogger::Event(std::string(eventType), step, ErrorDetails(exp));
}

void LoginLogHelper::Event(Services::Types::ImplType, const std::string& step, const std::exception_ptr& exp) {
    Event(step, exp);
}

void PayLogHelper::Event(const std::string& step, const std::exception_ptr& exp) {
    TolvaneLogger::Event(std::string(eventType), step, ErrorDetails(exp));
}

void PayLogHelper::Event(const std::string&, const std::string& step, const std::exception_ptr& exp) { Event(step, exp); }

void ErrorLogHelper::Dump(const std::exception_ptr& error) {
    // The event id is fixed, so dumped errors differ only in their details.
    TolvaneLogger::Event(std::string(eventType), std::string(eventId), ErrorDetails(error));
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
