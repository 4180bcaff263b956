/*
 * Turns tracker calls into strings that a test can compare whole. An override passes its name and
 * arguments to Call, which picks a Show overload by the static type of each argument, joins the
 * results and appends the line to calls. The overrides that return a value do so after Call, so a
 * set fail prevents the return. Each fake inherits its own calls and fail: one tracker can be made
 * to throw while the others work, but the order of calls across two trackers is not captured.
 */
#pragma once
// The tracker services the facade tests install: every call is recorded as
// one line, "Name(arg,arg,...)", its arguments in the text Show gives them
// (null texts and records as null, payloads as JSON); `fail` makes every
// call throw it after recording.

#include "FakeServices.h"

#include "sdk/core/services/IAdjustMonitor.h"
#include "sdk/core/services/IAppMetricaMonitor.h"
#include "sdk/core/services/IAppsFlyer.h"
#include "sdk/core/services/IBigDataMonitorService.h"
#include "sdk/core/services/ICrashService.h"
#include "sdk/core/services/IDouYinMonitor.h"
#include "sdk/core/services/IEventService.h"
#include "sdk/core/services/IFacebookMonitor.h"
#include "sdk/core/services/IFirebase.h"
#include "sdk/core/services/IMarloMonitor.h"
#include "sdk/core/services/IRangersMonitor.h"
#include "sdk/core/services/ISolarEngineMonitorService.h"
#include "sdk/core/services/ITencentDataNexusService.h"
#include "sdk/core/services/ITencentMobileDataNexusService.h"
#include "sdk/core/services/ITrackingIO.h"

#include "kiln/base/Number.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace FacadeTests {

using Payload = std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload>;
using TextMap = std::optional<std::map<std::string, std::string>>;

// A null text and a text that spells null give the same output, so tests that must tell them apart
// need another value.
inline std::string Show(const Text& text) { return text ? *text : "null"; }
// A bare string literal passed to Show would land here, since pointer to bool is a built-in
// conversion and beats building a Text. Pass a Text instead, as the overrides do.
inline std::string Show(bool value) { return value ? "true" : "false"; }
inline std::string Show(int32_t value) { return std::to_string(value); }
// The L prefix makes the width visible: 600 passed as int64_t gives L600, while the int32_t
// overload gives 600. A parameter that changes width therefore changes the expected line.
inline std::string Show(int64_t value) { return "L" + std::to_string(value); }
// std::to_string would print 0.5 as 0.500000, so the text comes from the System conversion and
// expected lines must use its format.
inline std::string Show(float value) { return System::ToString(value); }
inline std::string Show(const nlohmann::ordered_json& value) { return value.dump(); }
inline std::string Show(const Payload& payload) {
    if (!payload) return "null";
    // Starting from an explicit object matters for an empty payload: it prints {} and stays
    // distinct from a missing one, which prints null. A default-constructed json value would print
    // null for both.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // The ordered object keeps keys in the order the payload yields them, so the recorded line
    // depends on that order. If a key came twice, the later value would replace the earlier one in
    // its first position.
    for (const auto& [key, value] : *payload) object[key] = value;
    return object.dump();
}
// Keys come out sorted because std::map sorts them: adding b=2 and then a=1 still prints
// {"a":"1","b":"2"}. An empty map prints {}, a missing one null.
inline std::string Show(const TextMap& map) { return map ? nlohmann::json(*map).dump() : "null"; }
// Only the id is shown, so two roles that differ in other fields record the same line. A test that
// cares about those fields has to check them some other way.
inline std::string Show(const std::optional<Services::Role>& role) { return role ? "role:" + Show(role->RoleId) : "null"; }
// Orders and purchases are both reduced to their OrderId; the differing prefixes keep the two
// kinds apart in a recorded line.
inline std::string Show(const std::optional<Services::SolarEngineOrderInfo>& order) {
    return order ? "order:" + Show(order->OrderId) : "null";
}
inline std::string Show(const std::optional<Services::SolarEnginePurchaseInfo>& purchase) {
    return purchase ? "purchase:" + Show(purchase->OrderId) : "null";
}
// The currency type stands for the whole record here; a change in any other field does not show in
// the line.
inline std::string Show(const std::optional<Services::PreEventData>& data) {
    return data ? "pre:" + Show(data->CurrencyType) : "null";
}

// Base of the tracker fakes, holding the record and the failure switch. The Show overloads have to
// be declared above it: for built-in and std argument types, a template finds only the overloads
// visible where it is defined, so one added further down would not be used by Call.
class TrackerRecorded {
public:
    // Lines stay in call order and are never cleared here, so a test that looks at one phase
    // clears the vector itself or compares from a known index.
    std::vector<std::string> calls;
    // Null by default, meaning no failure. Once set it stays set, so later calls on the same fake
    // throw too until the test resets it.
    std::exception_ptr fail;

protected:
    // Takes any number of arguments, but each type needs a matching Show overload or the call does
    // not compile.
    template <class... A>
    void Call(const char* name, const A&... args) {
        // The fold below runs left to right and puts a comma before each argument but the first:
        // OnRoleLogin with u1 and r2 grows as "OnRoleLogin(", then "OnRoleLogin(u1", then
        // "OnRoleLogin(u1,r2". With no arguments nothing is added, so the line ends up as
        // "OnAppQuit()". Commas inside an argument are not escaped.
        std::string line = std::string(name) + "(";
        bool first = true;
        ((line += (first ? "" : ","), line += Show(args), first = false), ...);
        // Recording comes before the throw, so a test can still prove that the facade attempted a
        // call that failed.
        calls.push_back(line + ")");
        if (fail) std::rethrow_exception(fail);
    }
};

class FakeAdjust : public Services::IAdjustMonitor, public TrackerRecorded {
public:
    void TrackEvent(const Text& t) override { Call("TrackEvent", t); }
    void TrackPurchase(const Text& t, float a, const Text& c) override { Call("TrackPurchase", t, a, c); }
    void TrackEvent2(const Text& t, const TextMap& c, const TextMap& p) override { Call("TrackEvent2", t, c, p); }
    void TrackADEvent(float a, const Text& c) override { Call("TrackADEvent", a, c); }
    // The two maps are recorded in parameter order, cp before pp. With cp missing and pp empty the
    // line ends in null,{} so swapping them in a caller is visible.
    void TrackPurchase2(const Text& t, float a, const Text& c, const TextMap& cp, const TextMap& pp) override {
        Call("TrackPurchase2", t, a, c, cp, pp);
    }
    // The fixed return value lets a test check that the facade passes the id through; with fail
    // set the call throws and no id is returned.
    Text GetAdjustId() override {
        Call("GetAdjustId");
        return "adjust-id";
    }
};

class FakeAppMetrica : public Services::IAppMetricaMonitor, public TrackerRecorded {
public:
    void ReportRevenue(const Text& c, float p, const Text& id, const Text& pl) override { Call("ReportRevenue", c, p, id, pl); }
    void ReportEvent(const Text& n, const Text& p) override { Call("ReportEvent", n, p); }
};

class FakeAppsFlyer : public Services::IAppsFlyer, public TrackerRecorded {
public:
    // Answered by the test and shared by repeated calls to GetAfPreInstalled.
    std::shared_ptr<Pending<Text>> preInstalled = std::make_shared<Pending<Text>>();
    void Track(const Text& name, const Payload& data) override { Call("Track", name, data); }
    Text GetAfId() override {
        Call("GetAfId");
        return "af-id";
    }
    std::shared_ptr<IAwaitable<Text>> GetAfPreInstalled() override {
        // With fail set this throws straight from the call, before an awaitable is returned. To
        // exercise a failure that arrives through the awaitable, leave fail null and use
        // preInstalled.
        Call("GetAfPreInstalled");
        return preInstalled;
    }
};

class FakeFirebaseTracker : public Services::IFirebase, public TrackerRecorded {
public:
    void SendEvent(const Text& name, const Payload& data) override { Call("SendEvent", name, data); }
};

class FakeFacebook : public Services::IFacebookMonitor, public TrackerRecorded {
public:
    void LogPurchase(const Text& c, float r) override { Call("LogPurchase", c, r); }
    void LogEvent(const Text& n, const Payload& d) override { Call("LogEvent", n, d); }
};

class FakeRangers : public Services::IRangersMonitor, public TrackerRecorded {
public:
    void OnEventRegister(const Text& t) override { Call("OnEventRegister", t); }
    void OnEventPurchase(int32_t a) override { Call("OnEventPurchase", a); }
    void OnEvent3(const Text& n, const Payload& p) override { Call("OnEvent3", n, p); }
};

// TrackOrder and TrackPurchase differ in the record type they take, which selects a different Show
// overload: the first argument is recorded with the order: or the purchase: prefix.
class FakeSolarEngine : public Services::ISolarEngineMonitorService, public TrackerRecorded {
public:
    void TrackAppLogin(const Text& t, const Text& s, const Payload& p) override { Call("TrackAppLogin", t, s, p); }
    void TrackAppRegister(const Text& t, const Text& s, const Payload& p) override { Call("TrackAppRegister", t, s, p); }
    void TrackOrder(const std::optional<Services::SolarEngineOrderInfo>& o, const Payload& p) override {
        Call("TrackOrder", o, p);
    }
    void TrackPurchase(const std::optional<Services::SolarEnginePurchaseInfo>& o, const Payload& p) override {
        Call("TrackPurchase", o, p);
    }
    void TrackCustomEvent(const Text& n, const std::optional<Services::PreEventData>& d, const Payload& p) override {
        Call("TrackCustomEvent", n, d, p);
    }
    void SetAccountId(const Text& id) override { Call("SetAccountId", id); }
    void ClearAccountId() override { Call("ClearAccountId"); }
    Text GetChannelId() override {
        Call("GetChannelId");
        return "se-channel";
    }
};

class FakeTrackingIO : public Services::ITrackingIO, public TrackerRecorded {
public:
    void SetLoginWithAccountID(const Text& a) override { Call("SetLoginWithAccountID", a); }
    void SetPayment(const Text& t, const Text& r, const Text& c, float a) override { Call("SetPayment", t, r, c, a); }
    void OnAdShow(const Text& p, const Text& id) override { Call("OnAdShow", p, id); }
    void OnAdClick(const Text& p, const Text& id) override { Call("OnAdClick", p, id); }
    void SetEvent(const Text& n) override { Call("SetEvent", n); }
    Text GetDeviceId() override {
        Call("GetDeviceId");
        return "tio-device";
    }
    void SetPrintLog(bool p) override { Call("SetPrintLog", p); }
};

class FakeTencentMobile : public Services::ITencentMobileDataNexusService, public TrackerRecorded {
public:
    void ReportRegisterAction(const Text& m, bool s) override { Call("ReportRegisterAction", m, s); }
    void ReportLoginAction(const Text& m, bool s) override { Call("ReportLoginAction", m, s); }
    void ReportBindSocialAccountAction(const Text& m, bool s) override { Call("ReportBindSocialAccountAction", m, s); }
    // Arguments keep their declared order and the flag comes last: id 7, type main, name Start,
    // number 1, a null description and true give
    // ReportFinishQuestAction(7,main,Start,1,null,true).
    void ReportFinishQuestAction(const Text& id, const Text& t, const Text& n, int32_t num, const Text& d, bool s) override {
        Call("ReportFinishQuestAction", id, t, n, num, d, s);
    }
    void ReportCreateRoleAction(const Text& r) override { Call("ReportCreateRoleAction", r); }
    void ReportUpgradeLevelAction(int32_t l) override { Call("ReportUpgradeLevelAction", l); }
    void ReportShareAction(const Text& c, bool s) override { Call("ReportShareAction", c, s); }
    void ReportRateAction(float v) override { Call("ReportRateAction", v); }
    void ReportViewContentAction(const Text& t, const Text& n, const Text& id) override {
        Call("ReportViewContentAction", t, n, id);
    }
    void ReportAddingToCartAction(const Text& t, const Text& n, const Text& id, int32_t num, bool s) override {
        Call("ReportAddingToCartAction", t, n, id, num, s);
    }
    // Two flags appear in this line, v in the middle and s at the end, so an expected string must
    // have both in their places.
    void ReportCheckoutAction(const Text& t, const Text& n, const Text& id, int32_t num, bool v, const Text& vt,
                              const Text& c, bool s) override {
        Call("ReportCheckoutAction", t, n, id, num, v, vt, c, s);
    }
    // Unlike in ReportCheckoutAction, v is a number here, and it follows the two texts ch and c.
    void ReportPurchaseAction(const Text& t, const Text& n, const Text& id, int32_t num, const Text& ch, const Text& c,
                              int32_t v, bool s) override {
        Call("ReportPurchaseAction", t, n, id, num, ch, c, v, s);
    }
    void ReportAddPaymentChannelAction(const Text& c, bool s) override { Call("ReportAddPaymentChannelAction", c, s); }
    void LogAction(const Text& t, const Payload& p) override { Call("LogAction", t, p); }
};

// Most of these calls take no arguments, yet their lines still carry the brackets, as in
// OnRegister(); comparing with the bare name would fail.
class FakeTencentData : public Services::ITencentDataNexusService, public TrackerRecorded {
public:
    void SetOpenId(const Text& id) override { Call("SetOpenId", id); }
    void OnRegister() override { Call("OnRegister"); }
    void OnCreateRole(const Text& n) override { Call("OnCreateRole", n); }
    void OnTutorialFinish() override { Call("OnTutorialFinish"); }
    void OnPurchase(int32_t v) override { Call("OnPurchase", v); }
    void OnEnterForeground() override { Call("OnEnterForeground"); }
    void OnEnterBackground() override { Call("OnEnterBackground"); }
    void OnAppStart() override { Call("OnAppStart"); }
    void OnAppQuit() override { Call("OnAppQuit"); }
    void OnAddToWishlist() override { Call("OnAddToWishlist"); }
    void OnShare(const Text& t) override { Call("OnShare", t); }
};

class FakeDouyin : public Services::IDouYinMonitor, public TrackerRecorded {
public:
    bool OnAccountRegister(const Text& u) override { return Say("OnAccountRegister", u); }
    bool OnRoleRegister(const Text& u, const Text& r) override { return Say("OnRoleRegister", u, r); }
    bool OnAccountLogin(const Text& u) override { return Say("OnAccountLogin", u); }
    bool OnRoleLogin(const Text& u, const Text& r) override { return Say("OnRoleLogin", u, r); }
    // The amount is the one 64-bit argument, so 600 appears as L600 between the order text and the
    // id.
    bool OnPay(const Text& u, const Text& r, const Text& o, int64_t a, const Text& id, const Text& n,
               const Text& d) override {
        return Say("OnPay", u, r, o, a, id, n, d);
    }

private:
    // Records through Call and answers false for the whole class. A test therefore sees the facade
    // handle a refused report; a set fail throws out of Call before the false is returned.
    template <class... A>
    bool Say(const char* name, const A&... args) {
        Call(name, args...);
        return false;
    }
};

class FakeBigData : public Services::IBigDataMonitorService, public TrackerRecorded {
public:
    void DoMonitor(const Text& tag, const Payload& extra) override { Call("DoMonitor", tag, extra); }
};

class FakeMarloMonitor : public Services::IMarloMonitor, public TrackerRecorded {
public:
    // The json value is not optional, but a json null also prints as null, the same text a missing
    // payload gives elsewhere.
    void DoMonitor(const Text& n, const Text& id, const nlohmann::ordered_json& d) override { Call("DoMonitor", n, id, d); }
    void DoActive(int32_t r) override { Call("DoActive", r); }
};

class FakeEventService : public Services::IEventService, public TrackerRecorded {
public:
    // The role is reduced to its id, so a line reads as the event number followed by role: and
    // that id, or by null when there is no role.
    void SendRoleEvent(int32_t t, const std::optional<Services::Role>& r) override { Call("SendRoleEvent", t, r); }
};

class FakeCrash : public Services::ICrashService, public TrackerRecorded {
public:
    void Log(const Text& m) override { Call("Log", m); }
    void SetUserId(const Text& id) override { Call("SetUserId", id); }
    void SetCustomKey(const Text& k, const Text& v) override { Call("SetCustomKey", k, v); }
    void LogException(const Text& s) override { Call("LogException", s); }
    void AddStackCustomKey(const Text& k, const Text& v) override { Call("AddStackCustomKey", k, v); }
    // The callback is neither stored nor shown, so a test can confirm the registration but cannot
    // fire the event through this fake.
    void RegisterCrashEvent(const System::Action<>&) override { Call("RegisterCrashEvent"); }
    void SendSystemSignal(int32_t s) override { Call("SendSystemSignal", s); }
    void SetAppVersion(const Text& v) override { Call("SetAppVersion", v); }
    // The arguments are left out, so the line is LogException2() whatever was passed; it proves
    // the call was made, not what it carried.
    void LogException2(int32_t, const Text&, const Text&, const Text&, const TextMap&) override { Call("LogException2"); }
};

} // namespace FacadeTests
