/*
 * Forwards a role event through the tracker wrapper, turning the shared role into an optional
 * value on the way.
 */
#include "sdk/facades/SdkEventService.h"

namespace Marlo {

using Quillon::BrennSDK::Services::IEventService;
using Quillon::BrennSDK::Services::Role;

void SdkEventService::SendRoleEvent(int type, const std::shared_ptr<Role>& role) {
    m_Service.Call("SdkEventService.SendRoleEvent", [&](IEventService& events) {
        // A null role travels as nullopt, so the pointer is never dereferenced when empty.
        events.SendRoleEvent(type, role ? std::optional<Role>(*role) : std::nullopt);
    });
}

} // namespace Marlo
