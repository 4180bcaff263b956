/*
 * Forwards the manager handle to the installed display, or drops it when none is installed. The
 * one slot is a function-local static, and a display set later is not told of earlier calls.
 */
#include "client/gameserver/seams/DebugInfoShowerNetMgr.h"

#include <utility>

namespace Manager {

namespace {
std::shared_ptr<IDebugInfoShowerNetMgr>& Display() {
    static std::shared_ptr<IDebugInfoShowerNetMgr> s_Display;
    return s_Display;
}
} // namespace

void DebugInfoShowerNetMgr::SetNetMgr(KilnEngine::Ref<NetworkManager> netMgr) {
    if (const std::shared_ptr<IDebugInfoShowerNetMgr>& display = Display()) display->SetNetMgr(std::move(netMgr));
}

void DebugInfoShowerNetMgr::Set(std::shared_ptr<IDebugInfoShowerNetMgr> display) { Display() = std::move(display); }

void DebugInfoShowerNetMgr::Reset() { Display().reset(); }

} // namespace Manager
