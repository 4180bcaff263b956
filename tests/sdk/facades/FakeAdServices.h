/*
 * Scripts the advertising side of the facades. Each override notes its name through Called, which
 * may throw, and then stores arguments or returns an operation, so a failed call leaves no
 * listener or pending show behind. The test takes the operation from the fake and delivers the
 * outcome, or raises a stored listener itself. FakeAdService makes a new Pending per show, whereas
 * FakeAdManagerService reuses one for its loads and one for its shows.
 */
#pragma once
// The ad, ad-manager and Firebase services the facade tests script: every
// show and load gets a pending operation of its own; registered listeners
// are kept so the test can raise them, and each registration hands back a
// cancel action that counts.

#include "FakeServices.h"

#include "sdk/core/services/IAdManagerService.h"
#include "sdk/core/services/IAdService.h"
#include "sdk/core/services/IFirebase.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace FacadeTests {

using AdStatus = std::optional<std::map<std::string, int32_t>>;
using AdPayload = std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>;

class FakeAdService : public Services::IAdService, public Recorded {
public:
    // Show and ShowGroup both append here, so the index follows the order of the shows across the
    // two.
    std::vector<std::shared_ptr<Pending<Text>>> shows;
    // Plain and group registrations share this list. The group name is not kept; calls tells the
    // two kinds apart.
    std::vector<System::Action<AdStatus>> statusListeners;
    // One slot: a new registration replaces the listener before it.
    System::Action<System::Action<>, bool> consentListener;
    std::optional<Services::AdConfig> config;
    AdPayload eventData;
    // Counts invocations, not registrations: running the same cancel action twice adds 2.
    int cancelled = 0;
    // Null makes the registrations hand back no cancel action.
    bool giveCancel = true;

    System::Action<> Cancel() {
        // Cancelling counts but removes nothing, so a test can still raise the listener and see
        // what the facade does with a late event. The action captures this, so the fake must
        // outlive it. giveCancel is read at registration; changing it later does not affect
        // actions already handed out.
        return giveCancel ? System::Action<>([this] { ++cancelled; }) : System::Action<>();
    }

    void Initialize() override { Called("Initialize"); }
    void StartPreload(int32_t, bool) override { Called("StartPreload"); }
    System::Action<> RegisterStatusListener(const System::Action<AdStatus>& listener) override {
        Called("RegisterStatusListener");
        statusListeners.push_back(listener);
        return Cancel();
    }
    std::shared_ptr<IAwaitable<Text>> Show() override {
        Called("Show");
        // With a Pending per show, a test can leave the first unanswered while it finishes the
        // second.
        shows.push_back(std::make_shared<Pending<Text>>());
        return shows.back();
    }
    void SetEvent(const Text&, const AdPayload& data) override {
        Called("SetEvent");
        // Holds the latest payload; the event name is dropped.
        eventData = data;
    }
    System::Action<> RegisterListenerGroup(const System::Action<AdStatus>& listener, const Text&) override {
        Called("RegisterListenerGroup");
        statusListeners.push_back(listener);
        return Cancel();
    }
    void PreloadGroup(int32_t, bool, const Text&) override { Called("PreloadGroup"); }
    std::shared_ptr<IAwaitable<Text>> ShowGroup(const Text&) override {
        Called("ShowGroup");
        shows.push_back(std::make_shared<Pending<Text>>());
        return shows.back();
    }
    void Load(const std::optional<Services::AdConfig>& c) override {
        Called("Load");
        config = c;
    }
    System::Action<> RegisterConsentListener(const System::Action<System::Action<>, bool>& listener) override {
        Called("RegisterConsentListener");
        consentListener = listener;
        return Cancel();
    }
    void ShowAdTimeoutTipEnable(int32_t) override { Called("ShowAdTimeoutTipEnable"); }
};

class FakeAdManagerService : public Services::IAdManagerService, public Recorded {
public:
    // Created with the service and returned by each Load. Two loads wait on the same Pending, so
    // one Succeed answers both.
    std::shared_ptr<Pending<std::optional<Services::AdLoadResult>>> load =
        std::make_shared<Pending<std::optional<Services::AdLoadResult>>>();
    std::shared_ptr<Pending<CrossVoid>> show = std::make_shared<Pending<CrossVoid>>();

    void SetRegulationsStatus(bool, bool, bool) override { Called("SetRegulationsStatus"); }
    Text Create(const Text& placementId) override {
        Called("Create");
        // The id is derived from the placement so a test can predict it: "p1" gives "ad:p1", and a
        // null placement gives "ad:".
        return "ad:" + placementId.value_or("");
    }
    Text CreateWithType(const Text&, const Text&) override {
        Called("CreateWithType");
        // Answers with a null id, so the caller's handling of a missing ad can be tested without
        // further setup.
        return std::nullopt;
    }
    std::shared_ptr<IAwaitable<std::optional<Services::AdLoadResult>>> Load(const Text&, int32_t) override {
        Called("Load");
        return load;
    }
    void Destroy(const Text&) override { Called("Destroy"); }
    bool GetStatus(const Text&) override {
        Called("GetStatus");
        return true;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> Show(const Text&) override {
        Called("Show");
        return show;
    }
    void SetEvent(const Text&, const AdPayload&) override { Called("SetEvent"); }
};

class FakeFirebase : public Services::IFirebase, public Recorded {
public:
    // Kept in sending order. A null payload stays distinct from an empty one because the optional
    // is stored as it came.
    std::vector<std::pair<Text, AdPayload>> events;
    void SendEvent(const Text& name, const AdPayload& data) override {
        Called("SendEvent");
        events.emplace_back(name, data);
    }
};

} // namespace FacadeTests
