// The fake pay centre: order creation for a signed-in game user with the
// host's "extra" of the order's pay dimension, and the synchronisation of a
// known order (scripts give it other codes).

#include "app/devserver/FakeGateway.h"

namespace App::DevServer {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kCreateOrder = "/order/CreateOrder";
constexpr const char* kValidate = "/order/validate";
constexpr const char* kVersionReview = "/sync/SyncVersionReview";

std::string Text(const Json& body, const char* member) {
    auto found = body.find(member);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// What the host needs to pay an order, by pay dimension; nullopt for an unknown one.
std::optional<std::string> ExtraFor(const std::string& payId, const std::string& orderId) {
    if (payId == "10240") return std::string("version-review");
    if (payId == "10237" || payId == "10283") return Json{{"mode", "game"}, {"outTradeNo", orderId}}.dump();
    if (payId == "10236") return Json{{"session_from", "session-" + orderId}}.dump();
    if (payId == "10264") return Json{{"pay_url", "https://pay.douyin.example/" + orderId}}.dump();
    if (payId == "10265") return Json{{"extraInfo", "ios-" + orderId}}.dump();
    return std::nullopt;
}

} // namespace

const std::vector<std::string>& FakeGateway::PayPaths() {
    static const std::vector<std::string> s_Paths = {kCreateOrder, kValidate, kVersionReview};
    return s_Paths;
}

std::optional<FakeGateway::Answer> FakeGateway::PayCentre(const std::string& path, const Json& body) {
    if (path == kCreateOrder) {
        for (const char* member : {"user_id", "product_id", "sp_product_id", "amount", "currency", "pay_id", "channel", "reserve"}) {
            if (Text(body, member).empty()) return Envelope(kCodeBadRequest, std::string(member) + " is missing");
        }
        if (!Json::parse(Text(body, "channel"), nullptr, false).is_object() || !Json::parse(Text(body, "reserve"), nullptr, false).is_object())
            return Envelope(kCodeBadRequest, "channel and reserve are JSON texts");
        const std::string orderId = "order-" + std::to_string(m_NextId++);
        const auto extra = ExtraFor(Text(body, "pay_id"), orderId);
        if (!extra) return Envelope(kCodeBadRequest, "unknown pay dimension");
        m_Orders[orderId] = body;
        return Envelope(0, "success", {{"order_id", orderId}, {"extra", *extra}});
    }
    if (path == kValidate || path == kVersionReview) {
        const std::string orderId = Text(body, path == kValidate ? "marlo_order_id" : "orderId");
        if (!m_Orders.contains(orderId)) return Envelope(kCodeNotFound, "no such order");
        return Envelope(0, "success");
    }
    return std::nullopt;
}

} // namespace App::DevServer
