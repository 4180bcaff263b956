/*
 * Checks how Lua chunks and proto files are named, found and decoded before the Lua machine gets
 * them. A name first receives its folder and extension. In bundle mode the mapping then picks a
 * bundle, which is opened once, from the patch folder before the packaged one, and kept until the
 * bundles are cleared; otherwise the search paths are used. With IsLuaEncrypt on, the bytes are
 * descrambled and unzipped into a buffer that the loader reuses, so a chunk must be used or copied
 * before the next read. The loader is a single shared instance, so mode and encryption are set
 * before reading.
 */
#include "LuaHostTestSupport.h"

#include "foundation/zipping/GZipCodec.h"
#include "foundation/zipping/InvalidDataException.h"

#include <gmock/gmock.h>

#include <random>

using namespace LuaHostTests;
using LuaFramework::LoadLuaFileUtils;
using LuaFramework::LuaChunkCodec;

namespace {

class ChunkLoader : public LuaHostTest {
protected:
    // The single-file folder has to be known before any lookup, since it changes which bundle a
    // name leads to.
    ChunkLoader() {
        Assets::AssetbundleMapping::SetSingleFileFolders(std::vector<std::string>{"Lua/Single"});
        loader().SetBundleMode(true);
    }
    static LoadLuaFileUtils& loader() { return LoadLuaFileUtils::Instance(); }

    // The chunk's text as read, or "<none>".
    static std::string Read(const std::string& name) {
        size_t length = 0;
        const uint8_t* bytes = loader().ReadFile(name, length);
        if (!bytes) {
            EXPECT_EQ(length, 0u) << name;
            return "<none>";
        }
        // Copied at once, because the next decoded read overwrites the loader's buffer.
        return std::string(reinterpret_cast<const char*>(bytes), length);
    }
};

} // namespace

// A prefix or extension that is already there is not added again. Only a leading "Lua/" counts as
// the prefix, so "ToLua/Lua/tolua" still gets one in front.
TEST(LoadLuaFileUtilsNames, ModuleNamesGetTheFolderAndTheExtensionOnce) {
    const std::pair<const char*, const char*> rows[] = {
        {"main/Main", "Lua/main/Main.lua"},
        {"Lua/main/Main.lua", "Lua/main/Main.lua"},
        {"x.lua", "Lua/x.lua"},
        {"Lua/x", "Lua/x.lua"},
        {"lua/x.lua", "Lua/lua/x.lua"}, // the prefix is case-sensitive
        {"ToLua/Lua/tolua", "Lua/ToLua/Lua/tolua.lua"},
    };
    for (const auto& [name, adjusted] : rows) EXPECT_EQ(LoadLuaFileUtils::AdjustChunkName(name), adjusted) << name;
    EXPECT_EQ(Assets::Scripts::LoadProtoFileUtils::AdjustProtoName("login"), "Lua/login.proto");
    EXPECT_EQ(Assets::Scripts::LoadProtoFileUtils::AdjustProtoName("Lua/module/protos/a.proto"),
              "Lua/module/protos/a.proto");
}

TEST_F(ChunkLoader, ChunksAreReadFromTheBundleTheMappingGivesAndStayOpen) {
    // Bundles follow the folders: files in Lua/main share lua/main.ab, and files directly under
    // Lua go into lua.ab.
    KilnEngine::BundleBuilder builder;
    builder.Bundle("lua/main.ab").AddLua("Assets/Lua/main/Main.lua", Bytes("main"));
    builder.Bundle("lua.ab").AddLua("Assets/Lua/x.lua", Bytes("x"));
    // A single-file folder: one bundle per file.
    builder.Bundle("lua/single/one.ab").AddLua("Assets/Lua/Single/One.lua", Bytes("one"));
    Build(builder);

    const std::pair<const char*, const char*> rows[] = {
        {"main/Main", "main"},       {"Lua/main/Main.lua", "main"}, {"x.lua", "x"},
        {"x", "x"},                  {"Single/One", "one"},          {"main/Missing", "<none>"},
        {"nowhere/Main", "<none>"},
    };
    for (const auto& [name, text] : rows) EXPECT_EQ(Read(name), text) << name;
    // Each bundle opened once and kept; the missing one remembered too.
    EXPECT_EQ(loader().CachedBundleCount(), 4u);
    EXPECT_TRUE(KilnEngine::AssetBundle::FindLoaded("lua/main.ab"));
    // A module the bundle lacks is a quiet miss for require.
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "Missing"), 0u);
}

TEST_F(ChunkLoader, PlainBytesReachTheMachineUnchangedAndAnEmptyChunkIsNothing) {
    // Zero bytes in the middle and at the end show that the length is carried along, and that the
    // data is not treated as a C string.
    std::vector<uint8_t> binary = {0x1b, 'L', 'J', 0, 0xff, 0x80, '\n', 0};
    KilnEngine::BundleBuilder builder;
    builder.Bundle("lua.ab").AddLua("Assets/Lua/bin.lua", binary).AddLua("Assets/Lua/empty.lua", {});
    Build(builder);

    size_t length = 0;
    const uint8_t* bytes = loader().ReadFile("bin", length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + length), binary);
    EXPECT_EQ(Read("empty"), "<none>");
    // No decoding, so no buffers.
    EXPECT_FALSE(loader().HasBuffers());
}

TEST_F(ChunkLoader, PatchFolderWinsAndAFailedOpenStaysMissingUntilTheBundlesAreCleared) {
    KilnEngine::BundleBuilder packaged;
    packaged.Bundle("lua/game.ab").AddLua("Assets/Lua/game/A.lua", Bytes("packaged"));
    Build(packaged);
    KilnEngine::BundleBuilder patched;
    patched.Bundle("lua/game.ab").AddLua("Assets/Lua/game/A.lua", Bytes("patched"));
    BuildInto(patched, PatchFolder());
    EXPECT_EQ(Read("game/A"), "patched");

    EXPECT_EQ(Read("later/B"), "<none>");
    KilnEngine::BundleBuilder later;
    later.Bundle("lua/later.ab").AddLua("Assets/Lua/later/B.lua", Bytes("arrived"));
    Build(later);
    // The bundle exists by now, but the failed open is remembered, so the disk is not tried again.
    EXPECT_EQ(Read("later/B"), "<none>");

    // Unloads the loader's own bundles and forgets the failed opens as well, which is why both
    // reads below look at the disk again.
    loader().ClearLuaBundles();
    EXPECT_EQ(loader().CachedBundleCount(), 0u);
    EXPECT_FALSE(KilnEngine::AssetBundle::FindLoaded("lua/game.ab"));
    EXPECT_EQ(Read("later/B"), "arrived");
    EXPECT_EQ(Read("game/A"), "patched");
}

TEST_F(ChunkLoader, ABundleSomeoneElseHoldsIsReadAndLeftToThemAndOneUnloadedBehindOurBackReopens) {
    KilnEngine::BundleBuilder builder;
    builder.Bundle("lua/shared.ab").AddLua("Assets/Lua/shared/S.lua", Bytes("s"));
    Build(builder);
    // Opened by the test before the loader needs it. The loader has to find the loaded bundle and
    // borrow it.
    KilnEngine::Ref<KilnEngine::AssetBundle> held =
        KilnEngine::AssetBundle::LoadFromFile(StreamingFolder() + "/lua/shared.ab");
    ASSERT_TRUE(held);
    EXPECT_EQ(Read("shared/S"), "s");
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error), 0u) << "no second open of a loaded bundle";
    loader().ClearLuaBundles();
    EXPECT_TRUE(held) << "not ours to unload";

    // The loader is not told about this. It must notice that the bundle it knew is gone and open
    // the file itself.
    held->Unload(true);
    EXPECT_EQ(Read("shared/S"), "s");
    // That open was ours: unloaded then reopened.
    KilnEngine::Ref<KilnEngine::AssetBundle> ours = KilnEngine::AssetBundle::FindLoaded("lua/shared.ab");
    ASSERT_TRUE(ours);
    ours->Unload(true);
    EXPECT_EQ(Read("shared/S"), "s");
}

TEST_F(ChunkLoader, EncryptedChunksAreDescrambledThenGunzippedIntoTheFixedBuffer) {
    AppConst::IsLuaEncrypt = true;
    std::mt19937 random(11);
    // Random bytes hardly compress, so the encoded form is larger than the input buffer. The fixed
    // seed makes each run use the same data.
    std::vector<uint8_t> big(LoadLuaFileUtils::kSourceBufferBytes + 4096);
    for (auto& b : big) b = static_cast<uint8_t>(random());
    // Repeated letters shrink to very little, so this chunk tests the output limit alone: it fills
    // the buffer to the last byte, and one more letter is too much.
    const std::string exact(LoadLuaFileUtils::kOutputBufferBytes, 'e');
    KilnEngine::BundleBuilder builder;
    builder.Bundle("lua.ab")
        .AddLua("Assets/Lua/small.lua", LuaChunkCodec::Encode(Bytes("return 42")))
        .AddLua("Assets/Lua/exact.lua", LuaChunkCodec::Encode(Bytes(exact)))
        .AddLua("Assets/Lua/over.lua", LuaChunkCodec::Encode(Bytes(exact + "!")))
        .AddLua("Assets/Lua/big.lua", LuaChunkCodec::Encode(big))
        .AddLua("Assets/Lua/plain.lua", Bytes("return 1"));
    Build(builder);

    EXPECT_EQ(Read("small"), "return 42");
    EXPECT_EQ(loader().SourceBufferSize(), LoadLuaFileUtils::kSourceBufferBytes);
    EXPECT_EQ(Read("exact"), exact);
    // Caught by hand and not with EXPECT_THROW, because the message must also name the chunk that
    // failed.
    try {
        Read("over");
        ADD_FAILURE() << "one byte over the output buffer must fail";
    } catch (const System::IO::InvalidDataException& error) {
        EXPECT_THAT(error.Message(), ::testing::HasSubstr("Assets/Lua/over.lua"));
    }
    // An incompressible chunk's stored form outgrows the input buffer, which
    // is replaced by one of exactly that size.
    size_t length = 0;
    const uint8_t* bytes = loader().ReadFile("big", length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + length), big);
    EXPECT_EQ(loader().SourceBufferSize(), LuaChunkCodec::Encode(big).size());
    // Plain bytes under encryption are not a gzip stream.
    EXPECT_THROW(Read("plain"), System::IO::InvalidDataException);
    // The reads after a failure still work.
    EXPECT_EQ(Read("small"), "return 42");
}

TEST_F(ChunkLoader, ProtoResultsAreFreshCopiesAndChunkResultsShareTheBuffer) {
    AppConst::IsLuaEncrypt = true;
    const std::vector<uint8_t> first = LuaChunkCodec::Encode(Bytes("first"));
    const std::vector<uint8_t> second = LuaChunkCodec::Encode(Bytes("second"));
    std::optional<std::vector<uint8_t>> proto = loader().FinalHandleProtoBytes(first);
    size_t length = 0;
    const uint8_t* a = loader().FinalHandleBytes(first, length);
    const uint8_t* b = loader().FinalHandleBytes(second, length);
    // Both results point to the same buffer, so a now reads the second chunk's bytes.
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), length), "second");
    ASSERT_TRUE(proto);
    // Checked after two further decodes, which shows that the proto result has memory of its own.
    EXPECT_EQ(*proto, Bytes("first"));
    EXPECT_FALSE(loader().FinalHandleProtoBytes({}));
    EXPECT_EQ(loader().FinalHandleBytes({}, length), nullptr);
    // Empty input must also reset the length, which still held 6 from "second".
    EXPECT_EQ(length, 0u);
}

TEST_F(ChunkLoader, OutsideBundleModeChunksComeFromTheSearchPaths) {
    loader().SetBundleMode(false);
    folder.Write("lua/main/Main.lua", "from file");
    // The search path stands for the Lua folder itself, so the rest of the name, main/Main.lua, is
    // looked up beneath it.
    loader().AddSearchPath(folder.File("lua"));
    EXPECT_EQ(Read("main/Main"), "from file");
    EXPECT_EQ(loader().CachedBundleCount(), 0u);
}
