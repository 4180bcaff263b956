/*
 * Checks how the proto loader takes one reference on the proto bundle, reads files out of it and
 * gives it back. The fixture builds a bundle with one proto file, plain or scrambled, and then
 * steps frames until the preparation callback has run. Reads fail with an exception while no proto
 * bundle is held. The loader is a singleton, so its state lasts across calls within a test until
 * it is cleared or reset.
 */
#include "LuaHostTestSupport.h"

#include <gmock/gmock.h>

using namespace LuaHostTests;
using Assets::Scripts::LoadProtoFileUtils;
using ::testing::HasSubstr;

namespace {

constexpr const char* kProtoBundle = "lua/module/protos.ab";
constexpr const char* kLogin = "syntax = \"proto3\"; message Login {}";

class ProtoLoader : public LuaHostTest {
protected:
    // The flag and the stored bytes must agree, so both follow the same argument. The ASSERT at
    // the end leaves this helper alone; the calling test carries on.
    void BuildProtos(bool encrypt = false) {
        AppConst::IsLuaEncrypt = encrypt;
        KilnEngine::BundleBuilder builder;
        AddSettings(builder);
        AddProto(builder, "module/protos/login", kLogin, encrypt);
        AddTexts(builder, "other.ab", {"other.txt"});
        Build(builder);
        ASSERT_TRUE(PrepareManager());
    }
    // Prepares and steps until the callback ran; false when it never did.
    bool Prepare() {
        bool ready = false;
        LoadProtoFileUtils::Instance().PrepareProtoAb([&ready] { ready = true; });
        return StepUntil([&ready] { return ready; });
    }
    static std::string Read(const std::string& name) {
        size_t length = 0;
        std::vector<uint8_t> bytes = LoadProtoFileUtils::Instance().ReadFile(name, length);
        EXPECT_EQ(length, bytes.size());
        return std::string(bytes.begin(), bytes.end());
    }
    // The fallback text contains none of the expected messages, so a read that wrongly succeeds
    // fails the match legibly.
    static std::string ReadError(const std::string& name) {
        try {
            Read(name);
        } catch (const System::Exception& error) {
            return error.Message();
        }
        return "<no error>";
    }
};

} // namespace

TEST_F(ProtoLoader, OutsideBundleModeTheCallbackRunsAtOnceAndReadsFail) {
    AppConst::LuaBundleMode = false;
    bool ready = false;
    LoadProtoFileUtils::Instance().PrepareProtoAb([&ready] { ready = true; });
    // No frame has been stepped, so the callback ran inside the call itself.
    EXPECT_TRUE(ready);
    EXPECT_THAT(ReadError("login"), HasSubstr("LoadProtoFileUtils.ReadFile> no proto bundle loaded"));
}

TEST_F(ProtoLoader, TheProtoBundleLoadsOnceAndServesEveryFileByAdjustedName) {
    for (const bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        BuildProtos(encrypt);
        bool ready = false;
        LoadProtoFileUtils::Instance().PrepareProtoAb([&ready] { ready = true; });
        EXPECT_FALSE(ready) << "the bundle loads in a later frame";
        ASSERT_TRUE(StepUntil([&ready] { return ready; }));
        EXPECT_EQ(Read("module/protos/login"), kLogin);
        // Both spellings reach the same file: a name that already has its folder prefix and
        // extension is not adjusted twice.
        EXPECT_EQ(Read("Lua/module/protos/login.proto"), kLogin);
        EXPECT_THAT(ReadError("module/protos/none"), HasSubstr("no proto file Lua/module/protos/none.proto"));
        EXPECT_GE(catches->messages.size(), 1u) << "the asset read reports the miss";

        std::shared_ptr<Assets::AssetItem> item = loader->TryGetAssetItemByBundleName(kProtoBundle);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->ReferencesCount(), 1);
        LoadProtoFileUtils::Instance().ClearProtoAssets();
        EXPECT_FALSE(loader->TryGetAssetItemByBundleName(kProtoBundle)) << "Temp: unloaded with its last reference";
        EXPECT_THAT(ReadError("module/protos/login"), HasSubstr("no proto bundle loaded"));
        // Clearing again with nothing held must do no harm.
        LoadProtoFileUtils::Instance().ClearProtoAssets();
        // The fixture resets the statics once per test, so the second round needs its own reset.
        // The emptied messages make that round count its own miss.
        LoadProtoFileUtils::ResetForTests();
        catches->messages.clear();
    }
}

TEST_F(ProtoLoader, ASecondPreparationHoldsOneReference) {
    BuildProtos();
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Prepare());
    std::shared_ptr<Assets::AssetItem> item = loader->TryGetAssetItemByBundleName(kProtoBundle);
    ASSERT_TRUE(item);
    // A second reference would survive the single clear below and keep the bundle loaded.
    EXPECT_EQ(item->ReferencesCount(), 1);
    LoadProtoFileUtils::Instance().ClearProtoAssets();
    EXPECT_FALSE(loader->TryGetAssetItemByBundleName(kProtoBundle));
}

TEST_F(ProtoLoader, AnItemBackInThePoolIsNoProtoBundleAndItsNewOwnerKeepsItsReference) {
    BuildProtos();
    ASSERT_TRUE(Prepare());
    // A hot update's clear pools every item; the next load may reuse ours.
    manager->ClearAfterHotUpdate();
    ASSERT_TRUE(PrepareManager());
    std::shared_ptr<Assets::AssetItem> other;
    manager->LoadAssetAsync("other.ab", Assets::AssetCacheLevel::Normal,
                            [&other](std::shared_ptr<Assets::AssetItem> item) { other = std::move(item); });
    ASSERT_TRUE(StepUntil([&other] { return other != nullptr; }));
    EXPECT_EQ(LoadProtoFileUtils::Instance().ProtoBundle(), nullptr);
    EXPECT_THAT(ReadError("module/protos/login"), HasSubstr("no proto bundle loaded"));
    // The loader's old item may now be the one behind other.ab. Releasing it here would take the
    // new owner's count from 1 to 0.
    LoadProtoFileUtils::Instance().ClearProtoAssets();
    EXPECT_EQ(other->ReferencesCount(), 1);
    EXPECT_EQ(other->State(), Assets::AssetLoadState::Loaded);
}
