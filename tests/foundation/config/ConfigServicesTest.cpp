/*
 * Checks what ConfigServices::Install connects: the server clock takes its addresses from the
 * remote configuration and passes its time to AppConst, the bucket comes from the channel file,
 * and saved settings go through the save manager. Reset must bring the defaults back and forget
 * the registered asset types. The fixture starts with these services reset, so each test calls
 * Install itself.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/ConfigServices.h"
#include "foundation/config/UpdatableGameConfig.h"
#include "foundation/manager/SaveManagerSavedSettings.h"
#include "foundation/seams/ChannelBucket.h"
#include "foundation/seams/ServerTimeSettings.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"

namespace {

using ConfigTests::ConfigTest;
using namespace Foundation::Seams;

class ConfigServicesTest : public ConfigTest {};

TEST_F(ConfigServicesTest, InstallConnectsTheServerClockChannelAndSavedSettings) {
    folder.Write("streaming/channel.json", R"({"ossBucket":"b2"})");
    auto conf = Config(1);
    conf->time_server = std::vector<std::string>{"https://t1", "https://t2"};
    AppConst::set_RemoteConf(conf);

    ConfigServices::Install();
    EXPECT_EQ(ServerTimeSettings::Current().TimeServers(), (std::vector<std::string>{"https://t1", "https://t2"}));
    // No frame is stepped between setting and reading, so the two times can be compared exactly.
    ServerTimeSettings::Current().SetUtcNow(1'700'000'123);
    EXPECT_EQ(AppConst::UtcNow(), 1'700'000'123);
    EXPECT_EQ(ChannelBucket::OssBucket(), "b2");
    // The seam returns an interface, so the pointer cast tells which implementation is installed:
    // non-null after Install, null after Reset.
    EXPECT_NE(dynamic_cast<Manager::SaveManagerSavedSettings*>(&SavedSettings::Current()), nullptr);

    ConfigServices::Reset();
    EXPECT_TRUE(ServerTimeSettings::Current().TimeServers().empty());
    EXPECT_EQ(ChannelBucket::OssBucket(), ChannelBucket::DefaultBucket);
    EXPECT_EQ(dynamic_cast<Manager::SaveManagerSavedSettings*>(&SavedSettings::Current()), nullptr);
}

TEST_F(ConfigServicesTest, WithoutAConfigurationThereAreNoTimeServers) {
    ConfigServices::Install();
    AppConst::set_RemoteConf(nullptr);
    EXPECT_TRUE(ServerTimeSettings::Current().TimeServers().empty());
}

TEST_F(ConfigServicesTest, RegionAndLanguageGoThroughTheSavedSettings) {
    // Install replaces the in-memory settings put in by the fixture, so the region reaches the
    // real save file.
    ConfigServices::Install();
    AppConst::SetRegionIdByUID("u9", 4);
    // Has to come before the resets below, since values held only in memory go away with the
    // singletons.
    Singleton<Saving::FileSave>::Instance()->Save();
    // A new run: both singletons made again from the save file.
    Singleton<Manager::SaveManager>::ResetForTests();
    Singleton<Saving::FileSave>::ResetForTests();
    EXPECT_EQ(AppConst::RecentRegionId(), 4);
    EXPECT_EQ(AppConst::GetRegionIdByUID("u9"), 4);

    // A build for the home market saves "zh-cn", which the built-in table lacks; "zh" is its prefix.
    EXPECT_EQ(BootDbc::GetUILang("confirm"), "确定");
    // The full code stays saved, not the shorter prefix that found the text.
    EXPECT_EQ(Singleton<Manager::SaveManager>::Instance()->LangCodeSaved(), "zh-cn");
}

TEST_F(ConfigServicesTest, SettingsAssetsDecodeFromTheirJson) {
    // The JSON used here refers to no other asset, so an empty reference is a sufficient answer to
    // Resolve.
    struct NoReferences : KilnEngine::AssetLoadContext {
        const std::string& bundleName() const override { return m_Name; }
        const std::string& sourceName() const override { return m_Name; }
        KilnEngine::Ref<KilnEngine::Object> Resolve(std::string_view, const KilnEngine::AssetType&) const override {
            return {};
        }
        std::string m_Name = "<memory>";
    };
    auto blob = [](const std::string& type, const std::string& json) {
        return KilnEngine::AssetBlob{"asset", type, std::vector<uint8_t>(json.begin(), json.end()), nullptr};
    };
    // The decoder is found by type name, so Install must register the types before the first
    // Decode; the last check shows that Reset removes them.
    ConfigServices::Install();
    const NoReferences context;
    auto layout = KilnEngine::AssetTypeRegistry::Decode(
                      blob(UpdatableGameConfig::TypeName, R"({"SingleFileAbPathes":["UI/Atlas"]})"), context)
                      .Cast<KilnEngine::SettingsAsset<UpdatableGameConfig>>();
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->value().SingleFileAbPathes, std::vector<std::string>{"UI/Atlas"});
    auto servers = KilnEngine::AssetTypeRegistry::Decode(
                       blob(Conf::DevelopServersConf::TypeName, R"({"servers":[{"name":"d1","port":1}]})"), context)
                       .Cast<KilnEngine::SettingsAsset<Conf::DevelopServersConf>>();
    ASSERT_TRUE(servers);
    // The JSON leaves dontShow out, so the server counts as visible and FindServer can return it.
    EXPECT_EQ(servers->value().FindServer("d1")->port, 1);

    ConfigServices::Reset();
    EXPECT_FALSE(KilnEngine::AssetTypeRegistry::IsKnown(UpdatableGameConfig::TypeName));
}

} // namespace
