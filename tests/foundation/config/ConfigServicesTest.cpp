#include "ConfigTestSupport.h"

#include "foundation/config/ConfigServices.h"
#include "foundation/manager/SaveManagerSavedSettings.h"
#include "foundation/seams/ChannelBucket.h"
#include "foundation/seams/ServerTimeSettings.h"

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
    ServerTimeSettings::Current().SetUtcNow(1'700'000'123);
    EXPECT_EQ(AppConst::UtcNow(), 1'700'000'123);
    EXPECT_EQ(ChannelBucket::OssBucket(), "b2");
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
    ConfigServices::Install();
    AppConst::SetRegionIdByUID("u9", 4);
    Singleton<Saving::FileSave>::Instance()->Save();
    // A new run: both singletons made again from the save file.
    Singleton<Manager::SaveManager>::ResetForTests();
    Singleton<Saving::FileSave>::ResetForTests();
    EXPECT_EQ(AppConst::RecentRegionId(), 4);
    EXPECT_EQ(AppConst::GetRegionIdByUID("u9"), 4);

    // A build for the home market saves "zh-cn", which the built-in table lacks; "zh" is its prefix.
    EXPECT_EQ(BootDbc::GetUILang("confirm"), "确定");
    EXPECT_EQ(Singleton<Manager::SaveManager>::Instance()->LangCodeSaved(), "zh-cn");
}

} // namespace
