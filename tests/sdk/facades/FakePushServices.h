/*
 * Scripts four push-related services for the facade tests. The fakes keep what they were given in
 * plain public fields, and the test reads those next to calls to see both the order and the
 * content. Nothing is pushed or scheduled: a test raises a stored listener or handler itself, or
 * answers one of the Pending fields. Setting fail makes the recorded calls throw before they store
 * anything, except for FakeNotifyService::Remove, which has a switch of its own.
 */
#pragma once
// The push, local-notification, device-push and notification services the
// push facade tests script: calls recorded by name with what they carried.

#include "FakeServices.h"

#include "sdk/core/records/LocalNotification.h"
#include "sdk/core/records/Role.h"
#include "sdk/core/services/IDevicePushService.h"
#include "sdk/core/services/ILocalPushService.h"
#include "sdk/core/services/INotifyService.h"
#include "sdk/core/services/IPushService.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace FacadeTests {

class FakePushService : public Services::IPushService, public Recorded {
public:
    // ordered_json keeps keys in insertion order, so a test can check the serialized text as well
    // as the values.
    std::vector<nlohmann::ordered_json> connected;
    // Holds a shared reference, so a listener stays alive here even after the facade has let go of
    // it.
    std::vector<std::shared_ptr<Services::IPushListener>> listeners;
    // Added and removed labels go into the same list. Adding and then removing "a" gives two
    // entries "a"; the names in calls say which was which.
    std::vector<Text> labels;

    void ConnectPush(const nlohmann::ordered_json& info) override {
        Called("ConnectPush");
        connected.push_back(info);
    }
    void RegisterPushListener(const std::shared_ptr<Services::IPushListener>& listener) override {
        Called("RegisterPushListener");
        listeners.push_back(listener);
    }
    void DisconnectPush() override { Called("DisconnectPush"); }
    void AddPushLabel(const Text& label) override {
        Called("AddPushLabel");
        labels.push_back(label);
    }
    void RemovePushLabel(const Text& label) override {
        Called("RemovePushLabel");
        labels.push_back(label);
    }
};

class FakeLocalPushService : public Services::ILocalPushService, public Recorded {
public:
    // A null notification is stored as an entry too, so the size equals the number of calls that
    // did not throw.
    std::vector<std::optional<Services::LocalNotification>> added;

    void AddLocalNotification(const std::optional<Services::LocalNotification>& notification) override {
        Called("AddLocalNotification");
        added.push_back(notification);
    }
    void RemoveLocalNotification(int32_t) override { Called("RemoveLocalNotification"); }
    void ClearLocalNotifications() override { Called("ClearLocalNotifications"); }
    void SubmitPolicyResult(bool) override { Called("SubmitPolicyResult"); }
};

class FakeDevicePushService : public Services::IDevicePushService, public Recorded {
public:
    // Answers both RegisterRoleToService and Unregister. If both are waiting, one Succeed
    // completes both.
    std::shared_ptr<Pending<CrossVoid>> role = std::make_shared<Pending<CrossVoid>>();
    std::shared_ptr<Pending<CrossVoid>> labels = std::make_shared<Pending<CrossVoid>>();
    std::shared_ptr<Pending<int32_t>> status = std::make_shared<Pending<int32_t>>();
    std::optional<Services::Role> registeredRole;
    // Null until a registration arrives, which keeps "not called" apart from "called with an empty
    // map"; a call with null looks like no call, so check calls as well.
    std::optional<std::map<std::string, std::string>> registeredLabels;

    std::shared_ptr<IAwaitable<CrossVoid>> RegisterRoleToService(const std::optional<Services::Role>& r) override {
        Called("RegisterRoleToService");
        registeredRole = r;
        return role;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> RegisterLabelToService(
        const std::optional<std::map<std::string, std::string>>& l) override {
        Called("RegisterLabelToService");
        registeredLabels = l;
        return labels;
    }
    std::shared_ptr<IAwaitable<int32_t>> CheckNotificationStatus() override {
        Called("CheckNotificationStatus");
        return status;
    }
    std::shared_ptr<IAwaitable<CrossVoid>> Unregister() override {
        Called("Unregister");
        return role;
    }
    std::shared_ptr<IAwaitable<Text>> GetDeviceToken() override {
        Called("GetDeviceToken");
        // Not kept by the fake, so a test has no handle through which to answer it.
        return std::make_shared<Pending<Text>>();
    }
};

// Hands out "obs-1", "obs-2", ...; keeps the handlers so the test notifies.
class FakeNotifyService : public Services::INotifyService, public Recorded {
public:
    using Handler = System::Action<Text, Text, nlohmann::ordered_json>;
    // Handlers are not erased by Remove, so handlers[0] stays the one behind "obs-1" and can still
    // be raised after its removal.
    std::vector<Handler> handlers;
    std::vector<Text> removed;
    std::exception_ptr failRemove;

    Text Observe(const Handler& handler) override {
        Called("Observe");
        handlers.push_back(handler);
        // Built from the size after the append, so the first id ends in 1. As the list does not
        // shrink, an id is not handed out twice; an Observe that throws uses up no id.
        return "obs-" + std::to_string(handlers.size());
    }
    void Remove(const Text& identify) override {
        // Writes to calls directly instead of using Called, so fail has no effect here. A test can
        // thus let Observe fail while Remove works, or the reverse through failRemove.
        calls.push_back("Remove");
        removed.push_back(identify);
        // The id is recorded before the throw, so a test can still see which removal was tried.
        if (failRemove) std::rethrow_exception(failRemove);
    }
};

} // namespace FacadeTests
