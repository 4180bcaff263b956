// What a telemetry record holds: the procedure record, the base data inside
// and outside SDK mode, the topic forms, crash de-duplication and the
// fallback text of a record that can't be written.

#include "ReportTestSupport.h"

#include "client/report/TopicConst.h"
#include "foundation/seams/sdk/NeutralSdkFacades.h"

#include "kiln/base/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Manager::ReportManager;
using System::Json::ordered_json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Reads records back out of the captured requests and checks what was written into them. A record
// is JSON in layers: the query's data field holds the outer object, and its procedure_data member
// is JSON text again, with bdata for device and build facts and cdata for the topic's own values.
// DataOf and ProcedureDataOf open these layers. A test typically sets the static settings, calls
// the manager, steps a frame and compares members. Derived fixtures add a scripted SDK device and
// a table of topic calls.
class ReportRecordTest : public ClientTests::ReportTest {
protected:
    // Keys of a JSON object in order.
    static std::vector<std::string> KeysOf(const ordered_json& object) {
        // ordered_json keeps members in the order they were inserted, so the list shows the order
        // in which the record was written. The default JSON object type would sort the keys by
        // name and hide a change of order.
        std::vector<std::string> keys;
        for (const auto& item : object.items()) keys.push_back(item.key());
        return keys;
    }

};

TEST_F(ReportRecordTest, ProcedureRecordHoldsItsMembersInOrder) {
    ReportManager::ChannelId = "cid-7";
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->set_ServerId(12);
    manager->set_UserId("role-1");
    manager->DoLaunchState("CheckHotUpdateState");
    frames.Step();

    ASSERT_EQ(upload.requests.size(), 1u);
    ordered_json data = DataOf(upload.requests[0]);
    EXPECT_THAT(KeysOf(data), ElementsAre("logical_region_id", "pid", "procedure_id", "device_no", "procedure_data",
                                          "channel", "server_id", "channel_id"));
    EXPECT_EQ(data["logical_region_id"], AppConst::RegionId());
    EXPECT_EQ(data["pid"], 1);
    EXPECT_EQ(data["procedure_id"], "init_state");
    EXPECT_EQ(data["device_no"], Singleton<Manager::SaveManager>::Instance()->DeviceNoSaved());
    // ReportManager::Channel is not set in this test, so the name comes from the runtime channel
    // info. The next test sets it and sees it win.
    EXPECT_EQ(data["channel"], RuntimeChannelInfo::current()->channelName.value());
    EXPECT_EQ(data["server_id"], 12);
    EXPECT_EQ(data["channel_id"], "cid-7");

    ordered_json procedure = ProcedureDataOf(upload.requests[0]);
    EXPECT_THAT(KeysOf(procedure), ElementsAre("bdata", "cdata"));
    EXPECT_EQ(procedure["cdata"], ordered_json::parse(R"({"subprocess":"CheckHotUpdateState"})"));
    // The two ids land in different layers: the user id becomes role_id inside bdata, while the
    // server id is a member of the outer record.
    EXPECT_EQ(procedure["bdata"]["role_id"], "role-1");
}

TEST_F(ReportRecordTest, ChannelSettingWinsAndEmptyChannelIdIsLeftOut) {
    ReportManager::Channel = "lua_channel";
    ReportManager::ChannelId = "";
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart();
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    ordered_json data = DataOf(upload.requests[0]);
    EXPECT_EQ(data["channel"], "lua_channel");
    EXPECT_FALSE(data.contains("channel_id"));
    EXPECT_TRUE(ProcedureDataOf(upload.requests[0])["cdata"].is_null());
}

TEST_F(ReportRecordTest, BaseDataOutsideSdkMode) {
    frames.clock().SetLocalUtcOffsetSeconds(8 * 3600);
    frames.clock().SetUtcMillis(1714537805000); // 2024-05-01 04:30:05 UTC
    AppConst::BuildTimestamp = "20240501";
    KilnEngine::Application::SetVersion("2.3.4");
    auto saved = std::make_shared<Foundation::Seams::InMemorySavedSettings>();
    // The test keeps its own pointer to the saved version, so changing hot_ver further down
    // changes what the saved settings hand out, without saving again.
    auto version = std::make_shared<RemoteVersion>(std::string("2.3.4"));
    version->hot_ver = "17";
    saved->SetVersionSaved(version);
    Foundation::Seams::SavedSettings::Set(saved);
    KilnEngine::Application::SetInternetReachability(KilnEngine::NetworkReachability::ReachableViaCarrierDataNetwork);

    KilnEngine::Ref<ReportManager> manager = Started();
    // A required field added before the first record comes ahead of the built-in members in the
    // key order. An empty value adds no member at all.
    manager->AddRequiredField("lua_field", "lua_value");
    manager->AddRequiredField("ignored", "");
    manager->DoStart();
    frames.Step();

    ASSERT_EQ(upload.requests.size(), 1u);
    ordered_json base = ProcedureDataOf(upload.requests[0])["bdata"];
    EXPECT_THAT(KeysOf(base), ElementsAre("lua_field", "record_time", "role_id", "game_time", "game_realtime",
                                          "app_ver", "branch", "build_time", "device_os", "os_ver", "country_code",
                                          "device_type", "total_mem", "network_type", "carrier"));
    // record_time is local time with its offset: 04:30:05 UTC plus 8 hours gives 12:30:05,
    // followed by +08:00.
    EXPECT_EQ(base["record_time"], "2024-05-01 12:30:05+08:00");
    EXPECT_EQ(base["app_ver"], "2.3.4.17");
    EXPECT_EQ(base["branch"], AppConst::Branch.value());
    EXPECT_EQ(base["build_time"], "20240501");
    EXPECT_EQ(base["device_os"], "android"); // the default device runs "Android OS 13"
    EXPECT_EQ(base["os_ver"], "android os 13 / api-33");
    // Country and carrier have no source outside SDK mode, so they are written as "none" and not
    // left out.
    EXPECT_EQ(base["country_code"], "none");
    EXPECT_EQ(base["device_type"], KilnEngine::DeviceTypeName(KilnEngine::SystemInfo::deviceType()));
    EXPECT_EQ(base["total_mem"], std::to_string(KilnEngine::SystemInfo::systemMemorySize()) + "MB");
    EXPECT_EQ(base["network_type"], "Carrier");
    EXPECT_EQ(base["carrier"], "none");
    EXPECT_EQ(base["lua_field"], "lua_value");
    EXPECT_FALSE(base.contains("ignored"));

    // The version is read once; ResetVersion reads it again.
    version->hot_ver = "18";
    // All three records are made before the next frame step, yet the second carries 17 and the
    // third 18. The base data is therefore fixed when a record is made, not when it is sent.
    manager->DoStart();
    manager->ResetVersion();
    manager->DoStart();
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 3u);
    EXPECT_EQ(ProcedureDataOf(upload.requests[1])["bdata"]["app_ver"], "2.3.4.17");
    EXPECT_EQ(ProcedureDataOf(upload.requests[2])["bdata"]["app_ver"], "2.3.4.18");
}

TEST_F(ReportRecordTest, AppVersionWithoutASavedRecordFallsBackToZero) {
    KilnEngine::Application::SetVersion("1.0.0");
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart();
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    EXPECT_EQ(ProcedureDataOf(upload.requests[0])["bdata"]["app_ver"], "1.0.0.0");
}

// Device facts of a platform SDK, scripted.
class ScriptedFacades : public Foundation::Seams::NeutralSdkFacades {
public:
    std::optional<std::string> GetDeviceCountryCode() override { return country; }
    std::optional<std::string> GetDeviceOS() override { return std::string("iPhone OS"); }
    std::optional<std::string> GetOSVersion() override { return std::string("17.4"); }
    std::string GetDeviceType() override { return "iPhone15,2"; }
    std::optional<std::string> GetNetworkType() override {
        // Counting the reads lets a test tell a remembered network type from one that was asked
        // for again; the record's text would be the same in both cases.
        ++networkReads;
        return network;
    }
    std::optional<std::string> GetNetworkCode() override {
        // Throwing from one reader in the middle of the refresh shows which members were filled
        // before it and which were never reached.
        if (throwOnCarrier) throw System::InvalidOperationException("facade broke");
        return std::string("46001");
    }
    int64_t GetTotalMemory() override { return 5800; }
    // The two values differ, so a swap of uni_mem_fp and total_mem_fp in the record would show up.
    void GetCurrentMemory(int& unique, int& total) override {
        unique = 300;
        total = 900;
    }
    int IsEmulator() override { return 0; }
    std::string GetMarloDeviceId() override { return "marlo-device"; }
    std::string GetAppKey() override {
        // Has its own switch because the app key goes into the query, apart from the base data
        // that throwOnCarrier disturbs.
        if (appKeyFails) throw System::InvalidOperationException("no package service");
        return "app-key-1";
    }

    std::optional<std::string> country = std::string("CN");
    std::optional<std::string> network = std::string("NETWORK_WIFI");
    int networkReads = 0;
    bool throwOnCarrier = false;
    bool appKeyFails = false;
};

// Switches the configuration to SDK mode and installs the scripted facades before the test body
// calls Started, so the manager meets both from its first record on. The test holds the same
// shared object, so a change to its members between two records acts like a change on the device.
class ReportSdkModeTest : public ReportRecordTest {
protected:
    ReportSdkModeTest() {
        auto config = std::make_shared<RemoteConfig>();
        config->sdk_mode = true;
        AppConst::set_RemoteConf(config);
        Foundation::Seams::SdkFacades::Set(facades);
    }

    // This initializer runs before the constructor body, so the pointer passed to SdkFacades::Set
    // is already filled.
    std::shared_ptr<ScriptedFacades> facades = std::make_shared<ScriptedFacades>();
};

TEST_F(ReportSdkModeTest, BaseDataAndIdentitiesComeFromTheDeviceFacade) {
    // A facade may have no answer; the nullopt must come out as "none" in country_code below.
    facades->country = std::nullopt;
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoMemLog("memory");
    frames.Step();

    ASSERT_EQ(upload.requests.size(), 1u);
    auto query = upload.requests[0].Query();
    // In SDK mode the key and the device id in the query come from the facade, where other records
    // carry "none" and the engine's own device identifier.
    EXPECT_EQ(query["app_key"], "app-key-1");
    EXPECT_EQ(query["device_id"], "marlo-device");
    ordered_json base = ProcedureDataOf(upload.requests[0])["bdata"];
    // The facade's "iPhone OS" is reduced to the family name "ios", while the version text goes in
    // unchanged.
    EXPECT_EQ(base["device_os"], "ios");
    EXPECT_EQ(base["os_ver"], "17.4");
    EXPECT_EQ(base["country_code"], "none");
    EXPECT_EQ(base["device_type"], "iPhone15,2");
    EXPECT_EQ(base["total_mem"], "5800MB");
    EXPECT_EQ(base["carrier"], "46001");
    EXPECT_EQ(base["network_type"], "NETWORK_WIFI");
    // is_emulator and the two memory figures after it appear only in SDK mode. They are numbers in
    // the facade but text in the record, so 0 becomes "0".
    EXPECT_EQ(base["is_emulator"], "0");
    EXPECT_EQ(base["uni_mem_fp"], "300");
    EXPECT_EQ(base["total_mem_fp"], "900");

    // "none" members are asked again; a known network type is not.
    facades->country = "JP";
    manager->DoStart();
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 2u);
    base = ProcedureDataOf(upload.requests[1])["bdata"];
    EXPECT_EQ(base["country_code"], "JP");
    // The second record asked for the country again because it was "none", but it took
    // NETWORK_WIFI from memory, so the count stays at 1.
    EXPECT_EQ(facades->networkReads, 1);
}

TEST_F(ReportSdkModeTest, NoNetworkIsAskedAgainAndAFailedUploadForgetsTheType) {
    facades->network = "NETWORK_NO";
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart();
    manager->DoStart();
    // No frame has been stepped yet, so the reading happens while a record is made. NETWORK_NO is
    // not remembered, which gives one read for each of the two records.
    EXPECT_EQ(facades->networkReads, 2);

    facades->network = "NETWORK_4G";
    manager->DoStart(); // read again: the last answer was "no network"
    manager->DoStart(); // known now
    EXPECT_EQ(facades->networkReads, 3);

    frames.Step();
    ASSERT_FALSE(upload.requests.empty());
    upload.Answer(0, false); // a failure while a network was known: read it again next time
    manager->DoStart();
    // Two reads without a network, one that found NETWORK_4G and one after the failed upload make
    // four. Without the failure the remembered type would have kept the count at 3.
    EXPECT_EQ(facades->networkReads, 4);
}

TEST_F(ReportSdkModeTest, AFailingFacadeEndsTheRefreshButTheRecordGoesOut) {
    facades->throwOnCarrier = true;
    facades->appKeyFails = true;
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoStart();
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    // The failing key lookup is caught and replaced by "none"; it does not stop the record.
    EXPECT_EQ(upload.requests[0].Query()["app_key"], "none");
    ordered_json base = ProcedureDataOf(upload.requests[0])["bdata"];
    EXPECT_EQ(base["total_mem"], "5800MB");  // read before the failure
    EXPECT_FALSE(base.contains("carrier"));  // the failing one
    EXPECT_FALSE(base.contains("is_emulator")); // not reached
}

// One row of the topic table: the call to make, the procedure_id it must produce and its cdata as
// JSON text. The name becomes part of the GoogleTest test name, so it has to be unique in the
// table and must not contain spaces or punctuation.
struct TopicCase {
    const char* name;
    std::function<void(ReportManager&)> call;
    const char* topic;
    const char* customData; // JSON; "null" for none
};

// The record fixture already brings the GoogleTest base class, so only the parameter interface is
// added. TestWithParam would bring in that base a second time.
class ReportTopicTest : public ReportRecordTest, public ::testing::WithParamInterface<TopicCase> {};

// Each row runs with its own fixture and manager and must give exactly one request. The expected
// text is parsed and dumped like the actual one, so spacing does not count, but member order and
// number form do: 2.0 and 2 would differ.
TEST_P(ReportTopicTest, BuildsItsForm) {
    KilnEngine::Ref<ReportManager> manager = Started();
    GetParam().call(*manager);
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    EXPECT_EQ(DataOf(upload.requests[0])["procedure_id"], GetParam().topic);
    // Compared as text: member order matters.
    EXPECT_EQ(ProcedureDataOf(upload.requests[0])["cdata"].dump(), ordered_json::parse(GetParam().customData).dump());
}

// Rules the rows pin down: a bool becomes 1 or 0. URL and error text are joined with "-", and an
// empty error leaves the URL alone. "&" and "#" in error and log texts become "_". Floats keep
// their short form, so 0.1f is written 0.1. Speed is bytes divided by time: 900 over 2.0 s gives
// 450, and a time of 0 gives 0 instead of a division. An empty text usually drops its member, but
// a custom log without a stack writes stack_trace as null.
INSTANTIATE_TEST_SUITE_P(
    Topics, ReportTopicTest,
    ::testing::Values(
        TopicCase{"Start", [](ReportManager& m) { m.DoStart(); }, "init", "null"},
        TopicCase{"IdfaEnd", [](ReportManager& m) { m.DoShowIDFAEnd(true, 3, 2, "ok"); }, "show_idfa_end",
                  R"({"result":1,"status":3,"count":2,"msg":"ok"})"},
        TopicCase{"VersionEndWithError",
                  [](ReportManager& m) { m.DoReqVersionFileEnd("http://v/x", false, 1.5f, "bad&thing#1"); },
                  "request_ver_end", R"({"result":0,"time":1.5,"msg":"http://v/x-bad_thing_1"})"},
        TopicCase{"VersionEndWithoutError", [](ReportManager& m) { m.DoReqVersionFileEnd("http://v/x", true, 0.1f, ""); },
                  "request_ver_end", R"({"result":1,"time":0.1,"msg":"http://v/x"})"},
        TopicCase{"ParseFailed", [](ReportManager& m) { m.DoParsePrimaryConfFailed("http://c", "<html>"); },
                  "par_initconfig_failed", R"({"msg":"http://c-<html>"})"},
        TopicCase{"IdfaBegin", [](ReportManager& m) { m.DoShowIDFABegin(2, "asked"); }, "show_idfa_begin",
                  R"({"status":2,"msg":"asked"})"},
        TopicCase{"PrimaryConfBegin", [](ReportManager& m) { m.DoReqPrimaryConfBegin("http://c"); },
                  "request_initconfig_begin", R"({"msg":"http://c"})"},
        TopicCase{"PrimaryConfEnd", [](ReportManager& m) { m.DoReqPrimaryConfEnd("http://c", false, 0.5f, "e#1"); },
                  "request_initconfig_end", R"({"result":0,"time":0.5,"msg":"http://c-e_1"})"},
        TopicCase{"VersionBegin", [](ReportManager& m) { m.DoReqVersionFileBegin("http://v"); }, "request_ver_begin",
                  R"({"msg":"http://v"})"},
        TopicCase{"VersionParseFailed", [](ReportManager& m) { m.DoParseVersionFileFailed("http://v", "x"); },
                  "par_ver_failed", R"({"msg":"http://v-x"})"},
        TopicCase{"HotVerRetrieveEnd", [](ReportManager& m) { m.DoRetrieveHotVerFileEnd(false, 1.5f, "a#b"); },
                  "retrieve_hotverfile_end", R"({"result":0,"time":1.5,"msg":"a_b"})"},
        // An empty text leaves its member out.
        TopicCase{"HotInfoRetrieveEndWithoutError",
                  [](ReportManager& m) { m.DoRetrieveHotInfoFileEnd(true, 0.5f, ""); }, "retrieve_hotinfofile_end", R"({"result":1,"time":0.5})"},
        TopicCase{"HotInfoBegin", [](ReportManager& m) { m.DoReqHotInfoFileBegin("http://h"); },
                  "request_hotinfofile_begin", R"({"msg":"http://h"})"},
        TopicCase{"HotInfoEnd", [](ReportManager& m) { m.DoReqHotInfoFileEnd("http://h", true, 2.5f, ""); },
                  "request_hotinfofile_end", R"({"result":1,"time":2.5,"msg":"http://h"})"},
        TopicCase{"HotUpdateBegin", [](ReportManager& m) { m.DoHotUpdateBegin(1000, 4); }, "hot_update_begin",
                  R"({"filesize":1000,"filenum":4})"},
        TopicCase{"LuaStateEnd", [](ReportManager& m) { m.DoLuaStateEnd(true, 0.75f); }, "lua_state_end",
                  R"({"result":1,"time":0.75})"},
        TopicCase{"Dns", [](ReportManager& m) { m.DoDns(true, 0.5f, "h.example", "1.2.3.4", ""); }, "dns",
                  R"({"result":1,"time":0.5,"host":"h.example","ip":"1.2.3.4"})"},
        TopicCase{"LostFocusEnd", [](ReportManager& m) { m.DoAppLostFocusEndLaunch(1.5f); },
                  "application_lostfocusend_launch", R"({"time":1.5})"},
        TopicCase{"Storage", [](ReportManager& m) { m.DoStorageNotEnough(512); }, "storage_not_enough",
                  R"({"msg":"512MB"})"},
        TopicCase{"HotUpdateEnd", [](ReportManager& m) { m.DoHotUpdateEnd(true, 1000, 4, 900, 2.0f); },
                  "hot_update_end",
                  R"({"result":1,"time":2.0,"filesize":1000,"filenum":4,"downloadedbytes":900,"speed":450})"},
        TopicCase{"HotUpdateDownloadNoTime", [](ReportManager& m) { m.DoHotUpdateDownload(1000, 4, 900, 0.0f); },
                  "hot_update_download",
                  R"({"time":0.0,"filesize":1000,"filenum":4,"downloadedbytes":900,"speed":0})"},
        TopicCase{"HttpDns",
                  [](ReportManager& m) { m.DoHttpDns(false, 0.25f, "a.example", "", "timed out", "s-1"); },
                  "http_dns",
                  R"({"result":0,"time":0.25,"host":"a.example","msg":"timed out","sessionid":"s-1"})"},
        TopicCase{"Download",
                  [](ReportManager& m) { m.DoDownload(true, 3.0f, 2048, "cdn.example", "10.0.0.1", "http://cdn/x"); },
                  "download",
                  R"({"result":1,"time":3.0,"filesize":2048,"host":"cdn.example","ip":"10.0.0.1","msg":"http://cdn/x"})"},
        TopicCase{"PauseEnd", [](ReportManager& m) { m.DoAppPauseEndLaunch(4.5f); }, "application_pauseend_launch",
                  R"({"time":4.5})"},
        TopicCase{"CustomLog", [](ReportManager& m) { m.DoCustomLog("a#b"); }, "customlog",
                  R"({"msg":"a_b","stack_trace":null})"},
        TopicCase{"Crash", [](ReportManager& m) { m.DoCrashLog("boom", "at x&y"); }, "crashlog",
                  R"({"msg":"boom","stack_trace":"at x_y"})"}),
    [](const ::testing::TestParamInfo<TopicCase>& info) { return std::string(info.param.name); });

TEST_F(ReportRecordTest, JsonCustomDataAndSdkRecords) {
    KilnEngine::Ref<ReportManager> manager = Started();
    // Valid JSON text goes in as an object, so level stays a number and is not wrapped in a
    // string.
    manager->MonitorJson("lua_topic", R"({"level":3,"name":"x"})");
    // Text that does not parse costs only the custom data: the record is still made, takes a
    // number and goes out with a null cdata.
    manager->MonitorJson("lua_topic", "not json");
    manager->MonitorSdk("sdk_tag", R"({"k":1})");
    // An empty SDK text makes no record, which is why four calls lead to three requests.
    manager->MonitorSdk("sdk_tag", "");
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 3u);
    EXPECT_EQ(ProcedureDataOf(upload.requests[0])["cdata"], ordered_json::parse(R"({"level":3,"name":"x"})"));
    EXPECT_TRUE(ProcedureDataOf(upload.requests[1])["cdata"].is_null());
    auto sdk = upload.requests[2].Query();
    EXPECT_EQ(sdk["msg_tag"], "sdk_tag");
    // SDK records skip the procedure layout: the given text is the data as it stands, under the
    // caller's tag. They still share the manager's numbering, so this one is 3 after the two topic
    // records.
    EXPECT_EQ(sdk["data"], R"({"k":1})");
    EXPECT_EQ(sdk["no"], "3");
}

TEST_F(ReportRecordTest, FormsAreClearedAndReused) {
    KilnEngine::Ref<ReportManager> manager = Started();
    std::shared_ptr<Manager::ReportForm> form = manager->GetFreeForm();
    form->AddInt("a", 1);
    // An empty string is skipped, so "skipped" is missing from the expected object below.
    form->AddString("skipped", "");
    Manager::ReportForm nested;
    nested.AddNumber("d", 0.5);
    form->AddForm("inner", nested);
    manager->DoMonitorForm("lua_topic", form);
    // Handing the form over empties it and puts it back for reuse, so a caller must not go on
    // filling it afterwards. The next GetFreeForm returns this very object.
    EXPECT_TRUE(form->Empty());
    EXPECT_EQ(manager->GetFreeForm(), form);
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    // The form was cleared before this frame was stepped, yet the values are here: the record's
    // text is written inside DoMonitorForm, before the clearing.
    EXPECT_EQ(ProcedureDataOf(upload.requests[0])["cdata"], ordered_json::parse(R"({"a":1,"inner":{"d":0.5}})"));
}

TEST_F(ReportRecordTest, CrashMessagesAreReportedOnceAndOnlyFiftyDistinctOnes) {
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoCrashLog("same", "s1");
    // Only the message counts for repeats. The different stack "s2" does not make this a new
    // crash.
    manager->DoCrashLog("same", "s2");
    // "same" is the first distinct message and the loop adds "crash 1" to "crash 49", which makes
    // 50 in all.
    for (int i = 1; i < ReportManager::MAX_EXCEPTION_COUNT; ++i) manager->DoCrashLog("crash " + std::to_string(i), "");
    EXPECT_EQ(manager->LastNo(), 50);
    // A message over the limit is dropped before a number is taken, so the drop leaves no gap in
    // the numbering.
    manager->DoCrashLog("the 51st", "");
    EXPECT_EQ(manager->LastNo(), 50);
    // Known messages stay blocked once the limit is reached; nothing is forgotten to make room.
    manager->DoCrashLog("same", "again");
    EXPECT_EQ(manager->LastNo(), 50);
}

TEST_F(ReportRecordTest, EmptyCrashGetsTheFixedMessageAndTheCallingStack) {
    KilnEngine::Ref<ReportManager> manager = Started();
    manager->DoCrashLog("", "");
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 1u);
    ordered_json custom = ProcedureDataOf(upload.requests[0])["cdata"];
    EXPECT_EQ(custom["msg"], "empty message and stacktrace");
    // A custom log without a stack writes null here, but an empty crash must carry a real stack.
    // Its text depends on the calling code, so the test only asks that it is not empty.
    ASSERT_TRUE(custom["stack_trace"].is_string());
    EXPECT_FALSE(custom["stack_trace"].get<std::string>().empty());
}

TEST_F(ReportRecordTest, LoggedExceptionsBecomeCrashRecordsOnceRegistered) {
    KilnEngine::Ref<ReportManager> manager = Started();
    frames.Step(); // the manager's queue host is up
    KilnEngine::Debug::LogException(System::InvalidOperationException("before registering"));
    frames.Step();
    // Checked after a frame, so a record posted by the handler would have had time to appear.
    EXPECT_EQ(manager->LastNo(), 0);

    manager->RegisterLogCallback();
    manager->RegisterLogCallback(); // the second replaces the first
    KilnEngine::Debug::LogException(System::InvalidOperationException("broken"));
    // The same exception again: crash de-duplication leaves one record from the two.
    KilnEngine::Debug::LogException(System::InvalidOperationException("broken"));
    KilnEngine::Debug::LogError("an error is not a crash");
    EXPECT_EQ(manager->LastNo(), 0); // posted, not made inside the handler
    // Two frames leave time for the posted call to make the record and for the queue to send it.
    frames.Step();
    frames.Step();
    EXPECT_EQ(manager->LastNo(), 1);
    ASSERT_EQ(upload.requests.size(), 1u);
    ordered_json custom = ProcedureDataOf(upload.requests[0])["cdata"];
    // Only a part is compared, because the logged text may hold more than the exception's own
    // message.
    EXPECT_THAT(custom["msg"].get<std::string>(), HasSubstr("broken"));
}

TEST_F(ReportRecordTest, LongMessagesAreCutAndCleaned) {
    std::string message;
    // Builds "&#x" over and over, 20000 characters long, so both forbidden characters occur
    // throughout the part that is kept.
    for (int i = 0; i < 20000; ++i) message.push_back(i % 3 == 0 ? '&' : (i % 3 == 1 ? '#' : 'x'));
    const std::string normalized = ReportManager::NormalizeString(message, ReportManager::PARAM_MAX_LENGTH);
    // Each forbidden character is replaced by one "_", so cleaning does not change the length and
    // the cut alone decides the size.
    EXPECT_EQ(normalized.size(), 10240u);
    EXPECT_EQ(normalized.find_first_of("&#"), std::string::npos);
    EXPECT_EQ(normalized.substr(0, 6), "__x__x");

    EXPECT_EQ(ReportManager::NormalizeString("", 5), "");
    // Lengths count UTF-16 units and never split a pair.
    EXPECT_EQ(ReportManager::NormalizeString("\xE4\xB8\xAD\xF0\x9F\x98\x80z", 2), "\xE4\xB8\xAD");
    // The text is one character of 1 unit (3 bytes), one of 2 units (4 bytes) and "z". A limit of
    // 2 has room for only half of the pair, so the pair is left out and 3 bytes remain. A limit of
    // 3 takes the whole pair and stops before "z", which gives 7 bytes.
    EXPECT_EQ(ReportManager::NormalizeString("\xE4\xB8\xAD\xF0\x9F\x98\x80z", 3), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST_F(ReportRecordTest, DeviceFamilyFromTheOperatingSystemText) {
    struct Case {
        const char* os;
        const char* family;
    };
    // A text that matches no known family ends up as "windows", as Linux 6.1 shows. "Mac OS X
    // 14.1" goes the same way, while "macOS 14", written without the space, gives "macos".
    for (const Case& c : {Case{"Android OS 14", "android"}, Case{"iPadOS 17", "ios"}, Case{"HarmonyOS OHOS 4", "openharmony"},
                          Case{"Mac OS X 14.1", "windows"}, Case{"macOS 14", "macos"}, Case{"Linux 6.1", "windows"}}) {
        // Clears the manager's static state first, so that nothing kept from the previous text can
        // answer for this one.
        ReportManager::ResetForTests();
        KilnEngine::DeviceSettings device;
        device.operatingSystem = c.os;
        KilnEngine::SystemInfo::Configure(device);
        EXPECT_EQ(ReportManager::GetDeviceFamily(), c.family) << c.os;
    }
}

// A record whose texts are not UTF-8 can't be written as JSON: it still goes
// out, with a fallback text that names the failure and parses as a member.
TEST_F(ReportRecordTest, UnwritableRecordsGoOutWithAParseableFallback) {
    KilnEngine::Ref<ReportManager> manager = Started();
    // The byte 0xFF never occurs in valid UTF-8, so writing the JSON fails. It sits in the custom
    // data, so only the inner layer is affected and the outer record can still be parsed.
    manager->DoLaunchState("bad \xFF byte");
    // Set after the first record was made, so that one keeps its good channel. The channel belongs
    // to the outer object, so for the next record the failure moves from the inner layer to the
    // whole record.
    ReportManager::Channel = "chan\xFE";
    manager->DoStart();
    frames.Step();
    ASSERT_EQ(upload.requests.size(), 2u);

    // The custom data fails: the procedure data is the fallback.
    const std::string procedure = DataOf(upload.requests[0])["procedure_data"].get<std::string>();
    // The fallback is a bare member, a quoted name with a quoted text and no braces around it.
    EXPECT_THAT(procedure, StartsWith("\"roredudur_client_procedure\":\"System.FormatException"));
    // Adding the braces turns it into an object. That this parses shows that the failure text
    // inside is properly escaped.
    ordered_json wrapped = System::Json::ParseValue("{" + procedure + "}");
    EXPECT_THAT(wrapped["roredudur_client_procedure"].get<std::string>(), StartsWith("System.FormatException"));

    // The record itself fails: its data is the fallback.
    const std::string data = upload.requests[1].Query()["data"];
    // Read straight from the query, because this text has no braces and is not a JSON document by
    // itself.
    EXPECT_THAT(data, StartsWith("\"roredudur_client_procedure\":\""));
    EXPECT_NO_THROW(System::Json::ParseValue("{" + data + "}"));
}

} // namespace
