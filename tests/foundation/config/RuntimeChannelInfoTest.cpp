/*
 * Checks how the channel description is read from streaming/channel.json, kept after the first
 * read, and replaced by a platform fallback when the file is absent or unusable. Tests write the
 * file before asking for current(), because the first answer stays until ResetForTests. The last
 * two tests follow the result into the remote path that AppConst builds.
 */
#include "ConfigTestSupport.h"

#include "foundation/config/RuntimeChannelInfo.h"


namespace {

using ConfigTests::ConfigTest;

class RuntimeChannelInfoTest : public ConfigTest {};

TEST_F(RuntimeChannelInfoTest, ReadsThePackagedFileOnce) {
    folder.Write("streaming/channel.json",
                 "\xEF\xBB\xBF{\"channelName\":\"huawei\",\"upgradeUrl\":\"https://up\",\"ossBucket\":\"hw\","
                 "\"subName\":\"s1\"}");
    const auto channel = RuntimeChannelInfo::current();
    EXPECT_EQ(channel->channelName, "huawei");
    EXPECT_EQ(channel->upgradeUrl, "https://up");
    EXPECT_EQ(channel->ossBucket, "hw");
    EXPECT_EQ(channel->subName, "s1");
    // The file now differs, yet the second call must give the same answer as the first.
    folder.Write("streaming/channel.json", R"({"channelName":"changed"})");
    EXPECT_EQ(RuntimeChannelInfo::current(), channel);
}

struct FallbackCase {
    const char* name;
    const char* content; // null: no file
    KilnEngine::RuntimePlatform platform;
    const char* channel;
};

TEST_F(RuntimeChannelInfoTest, AnUnreadableFileGivesThePlatformsFallback) {
    using KilnEngine::RuntimePlatform;
    // Only the iOS player expects a name of its own; the Windows row expects the Android one.
    const FallbackCase cases[] = {
        {"missing on Android", nullptr, RuntimePlatform::Android, "ostrel_android"},
        {"missing on iOS", nullptr, RuntimePlatform::IPhonePlayer, "ostrel_ios"},
        {"not JSON", "{channel", RuntimePlatform::Android, "ostrel_android"},
        {"not an object", "[1,2]", RuntimePlatform::WindowsPlayer, "ostrel_android"},
        {"wrong member type", R"({"ossBucket": 5})", RuntimePlatform::IPhonePlayer, "ostrel_ios"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, later rows would be given the answer kept from the first row.
        RuntimeChannelInfo::ResetForTests();
        // A row with null content needs the file to be absent, whatever an earlier row wrote.
        std::filesystem::remove(folder.File("streaming/channel.json"));
        if (c.content) folder.Write("streaming/channel.json", c.content);
        Reconfigure([&](KilnEngine::ApplicationSettings& app) { app.platform = c.platform; });
        const auto channel = RuntimeChannelInfo::current();
        EXPECT_EQ(channel->channelName, c.channel);
        EXPECT_EQ(channel->ossBucket, "default");
        EXPECT_EQ(channel->upgradeUrl, std::nullopt);
        EXPECT_EQ(channel->subName, std::nullopt);
    }
    // Falling back is not reported as an error in any row.
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 0u);
}

TEST_F(RuntimeChannelInfoTest, AnUnreadableFileOnAndroidGivesTheDefaultRemoteFolder) {
    ConfigServices::Install();
    AppConst::Branch = "master";
    EXPECT_EQ(AppConst::GetVerFileDownloadPath("version.bin"), "client/master/Android/default/version.bin");
}

TEST_F(RuntimeChannelInfoTest, AChannelWithoutBucketKeepsTheDefaultFolder) {
    // The file is readable, so its channelName is kept; only the empty bucket gives way to the
    // default folder.
    folder.Write("streaming/channel.json", R"({"channelName":"store","ossBucket":""})");
    ConfigServices::Install();
    AppConst::Branch = "master";
    EXPECT_EQ(RuntimeChannelInfo::current()->channelName, "store");
    EXPECT_EQ(AppConst::GetVerFileDownloadPath("version.bin"), "client/master/Android/default/version.bin");
}

} // namespace
