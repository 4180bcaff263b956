/*
 * Keeps one shared pointer to the current payload map behind a mutex. Setting builds a fresh map
 * before taking the lock and then swaps the pointer, so a reader still holding the earlier map
 * sees it unchanged. The pointer that setting returns also serves as the token for the checked
 * clean.
 */
#include "sdk/core/BigDataPayHelper.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

BigDataPayHelper& BigDataPayHelper::Instance() {
    static BigDataPayHelper instance;
    return instance;
}

std::shared_ptr<const EventPayload> BigDataPayHelper::SetEventPayload(const EventPayload* eventPayload, const EventPayload* bigDataPayload) {
    auto merged = std::make_shared<EventPayload>();
    if (eventPayload != nullptr) *merged = *eventPayload;
    if (bigDataPayload != nullptr) {
        for (const auto& [key, value] : *bigDataPayload) {
            if (key != CustomerPayInfoKey) (*merged)[key] = value;
        }
    }
    BigDataPayHelper& helper = Instance();
    std::lock_guard lock(helper.m_Lock);
    helper.m_EventPaylaod = merged;
    return merged;
}

std::shared_ptr<const EventPayload> BigDataPayHelper::GetEventPayload() {
    BigDataPayHelper& helper = Instance();
    std::lock_guard lock(helper.m_Lock);
    return helper.m_EventPaylaod;
}

void BigDataPayHelper::CleanEventPayload() {
    BigDataPayHelper& helper = Instance();
    std::lock_guard lock(helper.m_Lock);
    helper.m_EventPaylaod.reset();
}

void BigDataPayHelper::CleanEventPayload(const std::shared_ptr<const EventPayload>& owner) {
    BigDataPayHelper& helper = Instance();
    std::lock_guard lock(helper.m_Lock);
    // Compares pointers, not contents: after A is set and then B, cleaning with A leaves B stored
    // even if both maps hold equal entries. A null owner clears nothing.
    if (owner && helper.m_EventPaylaod == owner) helper.m_EventPaylaod.reset();
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
