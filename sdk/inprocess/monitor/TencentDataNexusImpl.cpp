/*
 * Writes the calls it records to standard output, one line each, through a single helper.
 */
#include "sdk/inprocess/monitor/TencentDataNexusImpl.h"

#include <cstdio>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor {

namespace {

// Flushes after each line, so the text does not sit in the stdout buffer if the process stops
// abruptly.
void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

void TencentDataNexusImpl::OnServiceStart() { Line("TencentDataNexusImpl OnServiceStart 被调用"); }

void TencentDataNexusImpl::SetOpenId(const std::optional<std::string>& openId) {
    // An absent id and an empty one produce the same line.
    Line("TencentDataNexusImpl SetOpenId 被调用，openId: " + openId.value_or(""));
}

void TencentDataNexusImpl::OnRegister() { Line("TencentDataNexusImpl OnRegister 被调用"); }

void TencentDataNexusImpl::OnCreateRole(const std::optional<std::string>&) { Line("TencentDataNexusImpl OnCreateRole 被调用"); }

// The share target is left out of the line, so shares to different targets look alike.
void TencentDataNexusImpl::OnShare(const std::optional<std::string>&) { Line("TencentDataNexusImpl OnShare 被调用"); }

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Monitor
