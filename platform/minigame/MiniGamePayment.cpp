/*
 * Keeps the process-wide map of installed payments by host and names the hosts as text.
 */
#include "platform/minigame/MiniGamePayment.h"

#include <map>
#include <utility>

namespace KilnEngine::MiniGame {

namespace {

std::map<PayHost, std::shared_ptr<IMiniGamePayment>>& Installed() {
    static std::map<PayHost, std::shared_ptr<IMiniGamePayment>> s_Payments;
    return s_Payments;
}

} // namespace

const char* PayHostName(PayHost host) {
    switch (host) {
    case PayHost::WeChat: return "WeChat";
    case PayHost::Douyin: return "Douyin";
    }
    // Reached only by a value outside the enum.
    return "?";
}

std::shared_ptr<IMiniGamePayment> MiniGamePayments::Of(PayHost host) {
    auto found = Installed().find(host);
    return found == Installed().end() ? nullptr : found->second;
}

// Replaces the host's earlier payment; setting null makes Of return null, as if none were
// installed.
void MiniGamePayments::Set(PayHost host, std::shared_ptr<IMiniGamePayment> payment) { Installed()[host] = std::move(payment); }

void MiniGamePayments::ResetForTests() { Installed().clear(); }

} // namespace KilnEngine::MiniGame
