/*
 * Scripts purchases and reviews. Calls that yield an order go through NewOrder, which appends a
 * fresh Pending to orders, so a test can answer several purchases separately and in any sequence.
 * The other awaited answers the test can deliver come from one Pending per kind, made with the
 * service and shared by repeated calls. Called runs first in each recorded override: when fail is
 * set, the name is noted but no order, purchase or argument is stored.
 */
#pragma once
// The pay and review services the facade tests script: every awaited call
// gets a pending operation of its own, and what reached the platform (the
// product, role, payload, discount) is kept per call.

#include "FakeServices.h"

#include "sdk/core/services/IPayService.h"
#include "sdk/core/services/IReviewService.h"

#include <optional>
#include <string>
#include <vector>

namespace FacadeTests {

using OptOrder = std::optional<Services::PayOrderInfo>;
using OptStatus = std::optional<Services::PurchaseStatus>;
using BigData = std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>;

// Fills in just the two ids that tests compare; the other fields keep the defaults of
// PayOrderInfo.
inline Services::PayOrderInfo OrderOf(const std::string& orderId, const std::string& productId) {
    Services::PayOrderInfo order;
    order.OrderId = orderId;
    order.ProductId = productId;
    return order;
}

class FakePayService : public Services::IPayService, public Recorded {
public:
    // What one PayAfterCheckUnconsumedOrder call passed on. The optionals are stored unchanged, so
    // a test can tell null from an empty value.
    struct Purchase {
        std::optional<Services::ClientProduct> product;
        std::optional<Services::Role> role;
        Text payload;
        BigData bigData;
    };
    std::vector<Purchase> purchases;
    // Shared by Pay, ConsumeOrder, PayAfterCheckUnconsumedOrder and ConsumeDiscountOrder, in call
    // order. Its indexes match those of purchases only while no other order call is mixed in:
    // after one Pay and one PayAfterCheckUnconsumedOrder, orders[1] belongs to purchases[0].
    std::vector<std::shared_ptr<Pending<OptOrder>>> orders;
    // Repeated checks wait on this same Pending, so one delivery answers them all.
    std::shared_ptr<Pending<CrossBool>> unconsumed = std::make_shared<Pending<CrossBool>>();
    std::shared_ptr<Pending<OptStatus>> status = std::make_shared<Pending<OptStatus>>();
    std::shared_ptr<Pending<CrossVoid>> page = std::make_shared<Pending<CrossVoid>>();
    // Null until a test fills it, so by default the price query returns no list at all, which
    // differs from an empty list.
    std::optional<std::vector<Services::ProductLocalizePrice>> prices;
    TextList askedIds;
    std::optional<Services::DiscountInfo> discount;
    Text notifyUrl;
    // Each of the two listeners has one slot; registering again replaces the earlier one. The test
    // raises it by calling the action.
    System::Action<std::optional<std::vector<Services::PayOrderInfo>>> autoConsume;
    System::Action<std::optional<std::vector<Services::DiscountInfo>>> discountListener;

    std::shared_ptr<IAwaitable<OptOrder>> NewOrder() {
        // Adds nothing to calls itself; the override that uses it has already recorded its own
        // name.
        orders.push_back(std::make_shared<Pending<OptOrder>>());
        return orders.back();
    }

    std::optional<std::vector<Services::ProductLocalizePrice>> GetProductLocalizePrice(const TextList& ids) override {
        Called("GetProductLocalizePrice");
        askedIds = ids;
        return prices;
    }
    std::shared_ptr<IAwaitable<OptOrder>> Pay(const std::optional<Services::ClientProduct>&,
                                              const std::optional<Services::Role>&, const Text&,
                                              const BigData&) override {
        // The arguments are not kept here. A test that needs to see what was bought has to go
        // through PayAfterCheckUnconsumedOrder.
        Called("Pay");
        return NewOrder();
    }
    std::shared_ptr<IAwaitable<CrossBool>> CheckUnconsumedOrder(const Text&) override {
        Called("CheckUnconsumedOrder");
        return unconsumed;
    }
    std::shared_ptr<IAwaitable<OptOrder>> ConsumeOrder(const Text&) override {
        Called("ConsumeOrder");
        return NewOrder();
    }
    std::shared_ptr<IAwaitable<OptOrder>> PayAfterCheckUnconsumedOrder(const std::optional<Services::ClientProduct>& product,
                                                                       const std::optional<Services::Role>& role,
                                                                       const Text& payload,
                                                                       const BigData& bigData) override {
        Called("PayAfterCheckUnconsumedOrder");
        // Stored before the operation is returned, so the test can inspect the purchase while it
        // is still unanswered.
        purchases.push_back({product, role, payload, bigData});
        return NewOrder();
    }
    void RegisterAutoConsumeListener(
        const System::Action<std::optional<std::vector<Services::PayOrderInfo>>>& listener) override {
        Called("RegisterAutoConsumeListener");
        autoConsume = listener;
    }
    void RegisterDiscountListener(
        const System::Action<std::optional<std::vector<Services::DiscountInfo>>>& listener) override {
        Called("RegisterDiscountListener");
        discountListener = listener;
    }
    std::shared_ptr<IAwaitable<OptOrder>> ConsumeDiscountOrder(const std::optional<Services::DiscountInfo>& info,
                                                               const std::optional<Services::Role>&,
                                                               const Text&) override {
        Called("ConsumeDiscountOrder");
        // The discount is kept, the role and the text are not. A later call overwrites it.
        discount = info;
        return NewOrder();
    }
    std::shared_ptr<IAwaitable<CrossVoid>> GotoSubscribeManagerPage() override {
        Called("GotoSubscribeManagerPage");
        return page;
    }
    std::shared_ptr<IAwaitable<OptStatus>> QuerySubscribePurchaseStatus(const Text&) override {
        Called("QuerySubscribePurchaseStatus");
        return status;
    }
    void SetNotifyUrl(const Text& url) override {
        Called("SetNotifyUrl");
        notifyUrl = url;
    }
    std::shared_ptr<IAwaitable<Text>> GetStoreRegion() override {
        Called("GetStoreRegion");
        // The fake keeps no reference to this Pending, so a test cannot deliver a result through
        // it: the call can be seen in calls, but its await stays open.
        return std::make_shared<Pending<Text>>();
    }
};

class FakeReviewService : public Services::IReviewService, public Recorded {
public:
    // One operation for the life of the fake: asking for a review twice adds two awaiters to it.
    std::shared_ptr<Pending<CrossBool>> review = std::make_shared<Pending<CrossBool>>();
    std::shared_ptr<IAwaitable<CrossBool>> Review() override {
        Called("Review");
        return review;
    }
};

} // namespace FacadeTests
