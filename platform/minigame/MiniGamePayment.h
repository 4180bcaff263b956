#pragma once
// KilnEngine::MiniGame: the mini-game hosts' payment as the in-process SDK
// reaches it. The pay adapters hand the host the order the pay centre
// created (its id and the host's "extra" text) and receive the paid order,
// a failure with the host's detail, a cancellation, or nothing at all (the
// user walked away). The Douyin host also answers whether its user is still
// signed in before a payment. The real hosts are outside this program; a
// target installs its hosts through MiniGamePayments, tests install
// FakeMiniGamePayment.
//
// Every answer comes once, on the main thread, in a later frame (never inside
// the call).

#include <functional>
#include <memory>
#include <string>

namespace KilnEngine::MiniGame {

enum class PayHost { WeChat, Douyin };

const char* PayHostName(PayHost host);

struct PaymentRequest {
    PayHost Host = PayHost::WeChat;
    std::string OrderId;   // the pay centre's order
    std::string Extra;     // what the pay centre gave the host for it
    std::string ProductId; // the client product
};

struct PaymentAnswer {
    enum class Outcome { Paid, Failed, Cancelled };

    Outcome Result = Outcome::Failed;
    // Paid: the order the host says it paid and the host's own facts.
    std::string OrderId;
    std::string PlatformOrderId;
    std::string Sign;
    std::string Receipt;
    bool IsSandBox = false;
    // Failed: the host's detail.
    std::string Detail;
};

class IMiniGamePayment {
public:
    virtual ~IMiniGamePayment() = default;
    // `done` is called at most once, on the main thread, in a later frame.
    virtual void Pay(const PaymentRequest& request, std::function<void(const PaymentAnswer&)> done) = 0;
    // Whether the host's user is signed in; `done(true, "")` or `done(false, detail)`.
    virtual void CheckLoginStatus(std::function<void(bool signedIn, const std::string& detail)> done) = 0;
};

// The installed payment of each host; null when the target has none.
class MiniGamePayments {
public:
    static std::shared_ptr<IMiniGamePayment> Of(PayHost host);
    static void Set(PayHost host, std::shared_ptr<IMiniGamePayment> payment);
    static void ResetForTests();
};

} // namespace KilnEngine::MiniGame
