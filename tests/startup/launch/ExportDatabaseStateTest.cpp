// The first-run export: the packaged list and version record become the
// saved ones, once per application version; a packaged file that can't be
// read clears both, and the launch goes on by mode.

#include "startup/launch/states/ExportDatabaseState.h"

#include "startup/launch/HotFileTestSupport.h"
#include "startup/launch/LaunchFlowTestSupport.h"

#include "foundation/manager/SaveManager.h"
#include "startup/launch/LaunchMachine.h"
#include "startup/launch/states/GotoLuaState.h"
#include "startup/launch/states/ReqPrimaryConfState.h"

#include "kiln/engine/net/WebRequest.h"

#include <ostream>

namespace LaunchTests {
namespace {

using Launch::ExportDatabaseState;
using Manager::SaveManager;

// The application version here differs from the 1.2.3 expected in the saved record, so a value
// copied straight from the package would be noticed.
constexpr const char* kPackagedVersion = R"({"app_ver": "1.0.0", "hot_ver": "3", "cfg_ver": "2"})";

class ExportDatabaseStateTest : public LaunchFlowTest {
protected:
    ExportDatabaseStateTest() {
        KilnEngine::Networking::WebRequest::ResetForTests();
        EnableTelemetry();
        machine = Launch::LaunchMachine::Create(nullptr);
    }
    // The machine is destroyed first, so its states are gone before the request layer is reset.
    ~ExportDatabaseStateTest() override {
        machine.reset();
        KilnEngine::Networking::WebRequest::ResetForTests();
    }

    void Package(const std::string& file, const std::string& content) { scratch.Write("streaming/" + file, content); }
    // Packages the list gzipped. The string is built from a byte range, not from a C string,
    // because compressed data can contain zero bytes.
    void PackageList(const std::string& text) {
        const std::vector<uint8_t> zipped = HotFileTests::Gzip(text);
        Package(AppConst::HotInfoFileName, std::string(zipped.begin(), zipped.end()));
    }
    // A record and a list saved by an earlier run of application `appVer`.
    static void SaveEarlier(const std::string& appVer) {
        auto saved = std::make_shared<RemoteVersion>(appVer);
        saved->hot_ver = "9";
        SaveManager::Instance()->set_VersionSaved(saved);
        SaveManager::Instance()->set_HotInfoSaved(HotFileTests::Line("9", "old.ab", "old"));
    }

    // Returns whether the state was left within the budget. If the state moves on inside `Entry`,
    // the first loop takes no step. The 20 further frames have room for 60 telemetry records,
    // which tests read after this call.
    bool Run(int budget = 200) {
        machine->Entry<ExportDatabaseState>();
        for (int i = 0; i < budget && machine->Current()->Is<ExportDatabaseState>(); ++i) frames.Step();
        frames.Step(20); // telemetry goes out three records a frame
        return !machine->Current()->Is<ExportDatabaseState>();
    }
    // The machine still hands out the state after moving on, so its export results can be read
    // once `Run` has returned.
    ExportDatabaseState& State() { return machine->State<ExportDatabaseState>(); }
    static std::shared_ptr<RemoteVersion> Saved() { return SaveManager::Instance()->VersionSaved(); }

    std::unique_ptr<FSMing::FSM> machine;
};

// Nothing is saved beforehand, so both files are exported. The stored list must equal the text
// before compression, and the record takes its hot version from the package but its application
// version from the installation.
TEST_F(ExportDatabaseStateTest, AFirstStartSavesThePackagedListThenItsRecordForThisApplication) {
    const std::string list = HotFileTests::Line("3", "lua/main.ab", "main") + HotFileTests::Line("2", "a.ab", "a");
    PackageList(list);
    Package(AppConst::VerFileName, kPackagedVersion);

    ASSERT_TRUE(Run());
    EXPECT_EQ(SaveManager::Instance()->HotInfoSaved(), list) << "saved as its text";
    ASSERT_TRUE(Saved());
    EXPECT_EQ(Saved()->app_ver, "1.2.3") << "the installed (CDN) version, not the packaged text's";
    EXPECT_EQ(Saved()->hot_ver, "3");
    EXPECT_EQ(State().HotInfoFileExportResult(), ExportDatabaseState::kSucceeded);
    EXPECT_EQ(State().VersionFileExportResult(), ExportDatabaseState::kSucceeded);
    // Outside update mode the saved record is the current one and the Lua game starts.
    EXPECT_TRUE(machine->Current()->Is<Launch::GotoLuaState>());
    ASSERT_TRUE(AppConst::RemoteVer());
    EXPECT_EQ(AppConst::RemoteVer()->hot_ver, "3");
    const auto ends = CustomData("retrieve_hotinfofile_end");
    ASSERT_EQ(ends.size(), 1u);
    // Telemetry reports success as 1, the opposite sense of the state's own result values, where 1
    // marks the file that could not be used.
    EXPECT_EQ(ends[0]["result"], 1);
}

TEST_F(ExportDatabaseStateTest, AnInstallationAlreadyExportedGoesOnAtOnceByMode) {
    struct Case {
        const char* savedApp;
        std::optional<std::string> cdnMapping;
        bool exported;
    };
    // The saved application version is compared with the CDN mapping when there is one, otherwise
    // with 1.2.3. So 2.0.0 counts as exported only because the mapping is 2.0.0 as well, and 1.0.0
    // without a mapping does not.
    for (const Case& c : {Case{"1.2.3", std::nullopt, true}, Case{"2.0.0", std::string("2.0.0"), true},
                          Case{"1.0.0", std::nullopt, false}}) {
        SCOPED_TRACE(c.savedApp);
        AppConst::CDNMappingVersion = c.cdnMapping;
        SaveEarlier(c.savedApp);
        EXPECT_EQ(ExportDatabaseState::IsExported(), c.exported);
    }
    AppConst::CDNMappingVersion.reset();
    // The last case left a 1.0.0 record, which would start an export; a 1.2.3 record is needed to
    // take the short way.
    SaveEarlier("1.2.3");
    AppConst::UpdateMode = true;
    machine->Entry<ExportDatabaseState>();
    // No frame has been stepped since `Entry`, so the change of state happened during that call.
    EXPECT_TRUE(machine->Current()->Is<Launch::ReqPrimaryConfState>()) << "in update mode, inside the call";
    EXPECT_EQ(SaveManager::Instance()->HotInfoSaved(), HotFileTests::Line("9", "old.ab", "old")) << "nothing exported";
}

// The list is written with `Package`, not `PackageList`, so it is not compressed. It must still be
// accepted, with a log entry, and the record is saved as usual.
TEST_F(ExportDatabaseStateTest, APlainTextListIsLoggedAndSaved) {
    const std::string list = HotFileTests::Line("3", "a.ab", "a");
    Package(AppConst::HotInfoFileName, list);
    Package(AppConst::VerFileName, kPackagedVersion);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(capture.Contains(ExportDatabaseState::kPlainListLog));
    EXPECT_EQ(SaveManager::Instance()->HotInfoSaved(), list);
    EXPECT_TRUE(Saved());
}

// The two results are expected separately: 0 for the file that could be used and 1 for the one
// that could not, so a row shows which side failed.
struct UnreadableCase {
    const char* name;
    std::optional<std::string> list;    // null: not packaged
    std::optional<std::string> version; // null: not packaged
    int listResult;
    int versionResult;
    friend std::ostream& operator<<(std::ostream& out, const UnreadableCase& c) { return out << c.name; }
};

class ExportUnreadable : public ExportDatabaseStateTest, public ::testing::WithParamInterface<UnreadableCase> {};

// The earlier record is for 1.0.0, not 1.2.3, so the export runs. One bad file is enough to drop
// both saved items, even when the other was read well, so a list never stays without its matching
// record.
TEST_P(ExportUnreadable, ClearsBothSavedItemsSoTheNextCheckFetchesTheWholeList) {
    const UnreadableCase& c = GetParam();
    SaveEarlier("1.0.0");
    // A null writes nothing, which leaves the file absent from the package; an empty string writes
    // a file with no content.
    if (c.list) PackageList(*c.list);
    if (c.version) Package(AppConst::VerFileName, *c.version);
    AppConst::UpdateMode = true;

    ASSERT_TRUE(Run());
    EXPECT_EQ(State().HotInfoFileExportResult(), c.listResult);
    EXPECT_EQ(State().VersionFileExportResult(), c.versionResult);
    EXPECT_EQ(Saved(), nullptr);
    EXPECT_FALSE(SaveManager::Instance()->IsHotInfoFileExists());
    EXPECT_TRUE(machine->Current()->Is<Launch::ReqPrimaryConfState>());
}

const std::string kGoodList = HotFileTests::Line("3", "a.ab", "a");

// Each row breaks one file and keeps the other good. An empty version file fails just as an absent
// one does. The list naming "../x.ab" is properly compressed and still refused, because that path
// climbs out of its folder.
INSTANTIATE_TEST_SUITE_P(
    Faults, ExportUnreadable,
    ::testing::Values(UnreadableCase{"no_list", std::nullopt, kPackagedVersion, 1, 0},
                      UnreadableCase{"no_version", kGoodList, std::nullopt, 0, 1},
                      UnreadableCase{"version_not_json", kGoodList, std::string("{app_ver"), 0, 1},
                      UnreadableCase{"version_empty", kGoodList, std::string(""), 0, 1},
                      UnreadableCase{"list_with_unsafe_path", HotFileTests::Line("3", "../x.ab", "x"),
                                     kPackagedVersion, 1, 0}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

// The list is good, so only the record fails. Its end report carries 0 and the fixed text followed
// by the file's content, which shows what was packaged.
TEST_F(ExportDatabaseStateTest, AnUnparsableRecordIsReportedWithItsText) {
    PackageList(kGoodList);
    Package(AppConst::VerFileName, "not a record");
    ASSERT_TRUE(Run());
    const auto ends = CustomData("retrieve_hotverfile_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["result"], 0);
    EXPECT_EQ(ends[0]["msg"], std::string(ExportDatabaseState::kParseFailedText) + "not a record");
}

} // namespace
} // namespace LaunchTests
