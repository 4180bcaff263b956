/*
 * Keeps at most one notification observation, known by the id in m_Id, and relays its
 * notifications to the game's callback. Observe ends the old observation before it starts the new
 * one, and Remove ends the current one. Notifications pass through the main-thread queue, so the
 * callback does not run inside the platform's own call.
 */
#include "sdk/facades/SdkNotifyService.h"

#include "sdk/facades/SdkOperations.h"

#include "foundation/manager/DelegateManager.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::INotifyService;

std::shared_ptr<INotifyService> SdkNotifyService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), INotifyService::InterfaceName);
}

bool SdkNotifyService::hasService() {
    return _hasService.Has([] { return SdkService<INotifyService>::GetService(DefaultProvider) != nullptr; });
}

void SdkNotifyService::Observe(NotifyCallback callback) {
    if (!hasService()) return;
    // Not guarded: the platform refusing to end the old observation is the caller's to hear.
    if (!m_Id.empty()) GetProvider()->Remove(m_Id);
    try {
        // The handler posts to this queue, so it has to exist before the platform can deliver
        // anything.
        Operations::EnsureMainThreadQueue();
        const System::Action<Text, Text, nlohmann::ordered_json> handler(
            [callback](Text name, Text sender, nlohmann::ordered_json extra) {
                // The callback is copied and the arguments are moved into the action, which owns
                // all it needs when it runs later.
                DelegateManager::Add(System::Action<>([callback, name = std::move(name), sender = std::move(sender),
                                                       extra = std::move(extra)] {
                    if (callback.IsNull()) return;
                    // Indented by two, as the platform's own writer does; bad UTF-8 is replaced, not thrown.
                    callback(name, sender,
                             extra.is_null() ? std::string()
                                             : extra.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
                }));
            });
        // A null id is stored as empty, which Remove and the next Observe both read as nothing to
        // end.
        m_Id = GetProvider()->Observe(handler).value_or("");
    } catch (...) {
        SdkHelper::CatchException("SdkNotifyService.Observe, id:" + m_Id, std::current_exception());
    }
}

void SdkNotifyService::Remove() {
    if (m_Id.empty()) return;
    // The id is cleared before the platform call, so a failed removal is not tried again with the
    // same id. The local copy serves the call and the log text.
    const std::string identifier = std::exchange(m_Id, std::string());
    try {
        if (hasService()) GetProvider()->Remove(identifier);
    } catch (...) {
        SdkHelper::CatchException("SdkNotifyService.Remove, id:" + identifier, std::current_exception());
    }
}

} // namespace Marlo
