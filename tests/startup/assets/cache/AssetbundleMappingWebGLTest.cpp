/*
 * Exercises the web startup path that turns a downloaded bundle list into the asset mapping. A
 * setup call fetches files.bin for the current versions, reads hash suffixes from its lines, uses
 * them to name the settings bundle, then fetches that bundle and reads the configuration before
 * calling back. Failures are observed through recorded alerts, log lines and custom reports, and
 * the alert's positive call takes the work up again from the step that failed. The mapping is
 * static state, so tests that loop over cases reset it between rounds.
 */
#include "../AssetsTestSupport.h"

#include "startup/assets/cache/AssetbundleMappingWebGL.h"
#include "startup/assets/cache/BundleUrl.h"
#include "startup/assets/cache/seams/AssetsCustomLog.h"

#include "foundation/config/RemoteVersion.h"
#include "foundation/zipping/GZip.h"

using Assets::AssetbundleMapping;
using Assets::AssetbundleMappingWebGL;
using KilnEngine::LogType;

namespace {

constexpr const char* kVersion = "1.2.0";
constexpr const char* kHotVersion = "7";
// Upper bound on the frames stepped while waiting for a setup or a retry to finish.
constexpr int kFetchBudget = 400;

// Keeps the custom reports in order, so a test can compare the whole list and notice an extra
// report as well as a missing one.
class CustomRecorder : public Assets::Seams::IAssetsCustomLog {
public:
    void DoCustomLog(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

class AssetbundleMappingWebGLTest : public AssetsTests::AssetsTest {
protected:
    // The version and hot version set here become the folders of the list's path,
    // 1.2.0/7/files.bin, and must be in place before a test asks for the list's URL.
    AssetbundleMappingWebGLTest() {
        KilnEngine::Application::SetVersion(kVersion);
        auto version = std::make_shared<RemoteVersion>(std::string(kVersion));
        version->hot_ver = kHotVersion;
        AppConst::set_RemoteVer(version);
        Assets::Seams::AssetsCustomLog::Set(customs);
    }
    ~AssetbundleMappingWebGLTest() override {
        // The ready callback points at this fixture.
        AssetbundleMapping::SetReadyCallback(nullptr);
        Assets::Seams::AssetsCustomLog::Reset();
    }

    std::string ListRelative() const { return std::string(kVersion) + "/" + kHotVersion + "/files.bin"; }
    // Puts the list where HotListUrl points, packed unless gzip is false; the reader has to accept
    // both forms.
    void WriteList(const std::string& text, bool gzip = true) {
        std::string body = text;
        if (gzip) {
            const std::vector<uint8_t> packed =
                Zipping::GZip::Instance()->Compress(std::vector<uint8_t>(text.begin(), text.end()));
            body.assign(packed.begin(), packed.end());
        }
        folder.Write("streaming/" + ListRelative(), body);
    }
    // The settings bundle under the file name given, with these single-file folders.
    void BuildSettings(const std::string& fileName, std::vector<std::string> singleFileFolders) {
        UpdatableGameConfig config;
        config.SingleFileAbPathes = std::move(singleFileFolders);
        KilnEngine::BundleBuilder builder;
        builder.Bundle(fileName).AddSettings(AssetbundleMapping::kGameConfigAssetName, UpdatableGameConfig::TypeName,
                                             config);
        Build(builder);
    }
    // Returns true for either ending, the ready call or an alert, so callers must still check
    // which one came. Reset readyCalls and the shown alerts before a second run, or the wait ends
    // at once on the old result.
    bool RunSetup() {
        AssetbundleMappingWebGL::SetupMappings([this] { ++readyCalls; });
        return StepUntil([this] { return readyCalls > 0 || !alerts->shown.empty(); }, kFetchBudget);
    }

    std::shared_ptr<CustomRecorder> customs = std::make_shared<CustomRecorder>();
    int readyCalls = 0;
};

TEST_F(AssetbundleMappingWebGLTest, TheListUrlFollowsVersionsAndTheDesktopAssetsSwitch) {
    const std::string streaming = StreamingFolder();
    EXPECT_EQ(AssetbundleMappingWebGL::HotListUrl(), "file://" + streaming + "/1.2.0/7/files.bin");
    AppConst::IsWebGlHasPcAssets = true;
    // The web build never reports a DXT5 host, so the desktop list is not asked for.
    EXPECT_EQ(AssetbundleMappingWebGL::HotListUrl(), "file://" + streaming + "/1.2.0/7/files.bin");
}

TEST(BundleUrlTest, OnlyBareLocationsGetTheFileScheme) {
    struct Case {
        const char* location;
        const char* url;
    };
    const Case cases[] = {
        {"/data/patch/ui.ab", "file:///data/patch/ui.ab"},
        {"relative/ui.ab", "file://relative/ui.ab"},
        {"http://cdn/ui.ab", "http://cdn/ui.ab"},
        {"https://cdn/ui.ab", "https://cdn/ui.ab"},
        {"file:///data/ui.ab", "file:///data/ui.ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Assets::BundleUrl::ForRequest(c.location), c.url) << c.location;
}

TEST_F(AssetbundleMappingWebGLTest, ListLinesGiveBundleNamesAndHashSuffixes) {
    // Reading a list replaces the mapping and doesn't add to it: this entry must be gone
    // afterwards.
    AssetbundleMapping::AbHashMapping()["stale"] = "x.ab";
    // The path is the second field, and it is split at its last "_": arts/ui_common_9f.ab gives
    // the key arts/ui_common and the value 9f.ab, so earlier underscores stay in the name. The
    // trailing carriage return of the first line must not disturb the result.
    AssetbundleMappingWebGL::ReadHashMapping(
        "7;prefabs/base_settings_h1.ab;md5;10\r\n"
        "3;arts/ui_common_9f.ab;md5;20\n"
        "4;lua/main_aa.ab\n"          // the path ends the line
        "5;plain.ab;md5;1\n"          // no "_": no hash
        "6;docs/readme_v2.txt;md5;1\n" // not a bundle
        "no separator_x.ab\n"
        "\n"
        "8;_lead.ab;md5;1\n");       // nothing before the "_"
    const std::unordered_map<std::string, std::string> expected = {
        {"prefabs/base_settings", "h1.ab"},
        {"arts/ui_common", "9f.ab"},
        {"lua/main", "aa.ab"},
    };
    EXPECT_EQ(AssetbundleMapping::AbHashMapping(), expected);
    // The file name is put together again from the key, "_" and the stored suffix.
    EXPECT_EQ(AssetbundleMappingWebGL::SettingsBundleName(), "prefabs/base_settings_h1.ab");
    // An empty list clears the mapping, and without an entry the settings bundle falls back to its
    // plain name.
    AssetbundleMappingWebGL::ReadHashMapping("");
    EXPECT_EQ(AssetbundleMappingWebGL::SettingsBundleName(), AssetbundleMapping::kSettingsBundleName);
}

TEST_F(AssetbundleMappingWebGLTest, FetchesTheListThenTheHashedSettingsBundleAndBuildsTheMapping) {
    struct Case {
        const char* name;
        bool gzip;
    };
    for (const Case& c : {Case{"gzip", true}, Case{"plain text", false}}) {
        SCOPED_TRACE(c.name);
        // The second round must build its mapping from the plain text list, not pass on what the
        // gzip round left in static state.
        AssetbundleMapping::ResetForTests();
        readyCalls = 0;
        WriteList("7;prefabs/base_settings_h1.ab;0f;100\n7;arts/single_b2.ab;0e;50\n", c.gzip);
        // The bundle is written under the hashed name that the first list line gives, so finding
        // it proves the list was read first.
        BuildSettings("prefabs/base_settings_h1.ab", {"Arts/Single"});

        ASSERT_TRUE(RunSetup());
        EXPECT_EQ(readyCalls, 1);
        EXPECT_TRUE(alerts->shown.empty());
        EXPECT_EQ(capture.Count(LogType::Log, AssetbundleMappingWebGL::kFetchLog + AssetbundleMappingWebGL::HotListUrl()),
                  1u);
        EXPECT_EQ(capture.Count(LogType::Log, std::string(AssetbundleMappingWebGL::kSettingsLog) + StreamingFolder() +
                                                  "/prefabs/base_settings_h1.ab"),
                  1u);
        // The answer needs the configuration: with Arts/Single as a single-file folder the file
        // gets its own lower-case bundle. By the folder rule alone it would map to arts/single.ab.
        EXPECT_EQ(AssetbundleMapping::GetFileMappingAssetbundle("Arts/Single/Boom.mat"), "arts/single/boom.ab");
        EXPECT_EQ(AssetbundleMapping::AbHashMapping().at("arts/single"), "b2.ab");
        EXPECT_FALSE(KilnEngine::AssetBundle::FindLoaded("prefabs/base_settings_h1.ab")) << "unloaded once read";
        // The log counts above expect exactly one line, so each round starts with an empty
        // capture.
        capture.Clear();
    }
}

TEST_F(AssetbundleMappingWebGLTest, AMissingListIsLoggedReportedAndRetriedFromTheAlert) {
    // The settings bundle is there from the start; the list is the one missing piece, so the first
    // failure can come from nothing else.
    BuildSettings(AssetbundleMapping::kSettingsBundleName, {});
    ASSERT_TRUE(RunSetup());
    EXPECT_EQ(readyCalls, 0);
    ASSERT_EQ(alerts->shown.size(), 1u);
    const AssetsTests::AlertRecorder::Shown& alert = alerts->shown[0];
    EXPECT_EQ(alert.title, BootDbc::GetUILang("hint"));
    EXPECT_EQ(alert.message, BootDbc::GetUILang("download_failed"));
    EXPECT_EQ(alert.positive, BootDbc::GetUILang("retry"));
    // No negative choice is set, which leaves retry as the way on.
    EXPECT_FALSE(alert.negative);
    EXPECT_FALSE(alert.dontDestroySelf);
    EXPECT_EQ(capture.Count(LogType::Error, AssetbundleMappingWebGL::kListFailedError), 1u);
    EXPECT_EQ(customs->messages,
              std::vector<std::string>{AssetbundleMappingWebGL::kListFailedReport + AssetbundleMappingWebGL::HotListUrl()});

    // The list without the settings bundle's line: the plain name is fetched.
    WriteList("7;arts/x_1.ab;0;1\n");
    // Retrying fetches the list again, now present, and goes on to the settings bundle. The alert
    // count stays at 1, so the second attempt raised none.
    alert.positiveCall();
    ASSERT_TRUE(StepUntil([this] { return readyCalls > 0; }, kFetchBudget));
    EXPECT_EQ(alerts->shown.size(), 1u);
}

TEST_F(AssetbundleMappingWebGLTest, AMissingOrUnreadableSettingsBundleIsReportedAndRetriedFromTheAlert) {
    struct Case {
        const char* name;
        bool buildEmptyBundle; // a bundle without the configuration, instead of none
    };
    for (const Case& c : {Case{"missing", false}, Case{"no configuration", true}}) {
        SCOPED_TRACE(c.name);
        AssetbundleMapping::ResetForTests();
        alerts->shown.clear();
        customs->messages.clear();
        capture.Clear();
        readyCalls = 0;
        // The first round ends with a good bundle at this path for its retry. Removing it lets the
        // second round start without one.
        std::filesystem::remove(StreamingFolder() + "/prefabs/base_settings_h1.ab");
        WriteList("7;prefabs/base_settings_h1.ab;0f;100\n");
        if (c.buildEmptyBundle) {
            KilnEngine::BundleBuilder builder;
            builder.Bundle("prefabs/base_settings_h1.ab").AddText("Assets/other.txt", "x");
            Build(builder);
        }
        ASSERT_TRUE(RunSetup());
        const std::string location = StreamingFolder() + "/prefabs/base_settings_h1.ab";
        EXPECT_EQ(readyCalls, 0);
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_EQ(customs->messages,
                  std::vector<std::string>{AssetbundleMappingWebGL::kSettingsFailedReport + location});
        EXPECT_EQ(capture.Count(LogType::Error, AssetbundleMappingWebGL::kSettingsFailedError), 1u);
        // A failed read must not leave a mapping behind, since HasMapping would then report the
        // setup as finished.
        EXPECT_FALSE(AssetbundleMapping::HasMapping());
        // In the second round the bundle exists and merely lacks the configuration, so this checks
        // that it is closed again on failure too.
        EXPECT_FALSE(KilnEngine::AssetBundle::FindLoaded("prefabs/base_settings_h1.ab"));

        // Puts a good bundle at the same location. The list was already read, so the retry resumes
        // at the settings step; the single fetch log line below shows it.
        BuildSettings("prefabs/base_settings_h1.ab", {});
        alerts->shown[0].positiveCall();
        ASSERT_TRUE(StepUntil([this] { return readyCalls > 0; }, kFetchBudget));
        EXPECT_TRUE(AssetbundleMapping::HasMapping());
        EXPECT_EQ(capture.Count(LogType::Log, AssetbundleMappingWebGL::kFetchLog), 1u) << "only the bundle is fetched again";
    }
}

TEST_F(AssetbundleMappingWebGLTest, ASettingsBundleHeldOpenAlreadyIsReadInPlaceAndLeftOpen) {
    // The list has no line for the settings bundle, so setup asks for the plain name, the same one
    // that is opened by hand below.
    WriteList("7;arts/x_1.ab;0;1\n");
    BuildSettings(AssetbundleMapping::kSettingsBundleName, {"Arts/Single"});
    KilnEngine::Ref<KilnEngine::AssetBundle> open =
        KilnEngine::AssetBundle::LoadFromFile(StreamingFolder() + "/" + AssetbundleMapping::kSettingsBundleName);
    ASSERT_TRUE(open);
    ASSERT_TRUE(RunSetup());
    EXPECT_EQ(readyCalls, 1);
    EXPECT_TRUE(open) << "somebody else's copy stays open";
    // The folder was configured as Arts/Single and is found in lower case, which also shows that
    // the configuration was read from the open copy.
    EXPECT_TRUE(AssetbundleMapping::IsSingleFileFolder("arts/single"));
}

} // namespace

