#pragma once
// A scriptable stand-in of a mini-game host's payment. Scripted answers are
// taken one per payment in order; the last one stays for the payments after
// it. With nothing scripted a payment fails ("no payment scripted"). A paid
// answer names the request's order unless the script names another (a host
// answering for the wrong order). The login-status check answers signed in
// unless scripted otherwise. Every request is recorded. Main thread only.
//
//   auto wechat = std::make_shared<FakeMiniGamePayment>();
//   wechat->Pay("wx-order-1", "sign", "receipt", /*sandbox*/ true);
//   MiniGamePayments::Set(PayHost::WeChat, wechat);

#include "platform/minigame/MiniGamePayment.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine::MiniGame {

class FakeMiniGamePayment : public IMiniGamePayment {
public:
    static constexpr const char* kNothingScripted = "no payment scripted";

    struct Script {
        PaymentAnswer Answer;
        bool Never = false;
        std::optional<std::string> ForcedOrderId;
        double DelaySeconds = 0.0;
    };

    void Pay(std::string platformOrderId, std::string sign, std::string receipt, bool sandbox, double delaySeconds = 0.0);
    void PayForOrder(std::string orderId, std::string platformOrderId);
    void Fail(std::string detail);
    void Cancel();
    void NeverAnswer();
    void Push(Script script);
    void SignedOut(std::string detail) { m_SignedOut = std::move(detail); }

    void Pay(const PaymentRequest& request, std::function<void(const PaymentAnswer&)> done) override;
    void CheckLoginStatus(std::function<void(bool signedIn, const std::string& detail)> done) override;

    const std::vector<PaymentRequest>& Requests() const noexcept { return m_Requests; }
    int LoginChecks() const noexcept { return m_LoginChecks; }

private:
    std::deque<Script> m_Scripts;
    std::vector<PaymentRequest> m_Requests;
    std::optional<std::string> m_SignedOut;
    int m_LoginChecks = 0;
};

} // namespace KilnEngine::MiniGame
