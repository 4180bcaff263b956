/*
 * Packs small content trees and checks the bundles, the manifest, files.bin, version.bin and the
 * messages that come out. The usual path is to write a settings asset and a few files, run the
 * tool, then read the output back through the fixture. Tests with several runs rely on the output
 * folder staying in place between them, because unchanged and stale bundles are judged against
 * what is already there. Later tests feed in content or arguments that must be refused, and check
 * the message as well as that no list was left behind.
 */
#include "PackTestSupport.h"

#include "foundation/config/BuildSecrets.h"
#include "foundation/config/RemoteVersion.h"
#include "kiln/base/Hash.h"
#include "kiln/base/Json.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Texture2D.h"
#include "startup/lua/LuaChunkCodec.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

using namespace PackTests;
using App::Pack::PackTool;
namespace fs = std::filesystem;

namespace {

class PackToolTest : public PackFixture {
public:
    // Folders named here get one bundle per file instead of one per folder. Without this asset a
    // run still succeeds but adds a warning about missing settings, so tests that don't look for
    // that warning write it first.
    void WriteSettings(const std::string& singleFileFolders = "") {
        Write("Prefabs/base_settings/UpdatableGameConfig.asset", SettingsJson(singleFileFolders));
    }
};

TEST_F(PackToolTest, WritesBundlesTheManifestAndBothLists) {
    WriteSettings(R"("UI/Icons")");
    Write("Lua/main/Main.lua", "Main = function() end");
    Write("UI/Icons/Back.png", TinyPng());
    Write("UI/Icons/Close.png", TinyPng(7));
    Write("Texts/hello.txt", "hello");
    ASSERT_EQ(Pack({"--app-version", "2.0.1", "--hot-version", "5"}), PackTool::kExitSuccess) << errors;

    for (const char* file : {"Android.ab", "lua/main.ab", "prefabs/base_settings.ab", "ui/icons/back.ab",
                             "ui/icons/close.ab", "texts.ab", "files.bin", "version.bin"})
        EXPECT_TRUE(OutHas(file)) << file;
    // The five are the settings, the Lua file, the two icons and the text, each alone in its
    // bundle. The manifest bundle Android.ab is not part of this count.
    EXPECT_NE(printed.find("5 assets in 5 bundles"), std::string::npos) << printed;

    // Asset names keep the path's case and get "Assets/" in front; types by extension.
    const auto lua = OpenBundle("lua/main.ab");
    // A bundle also stores its own name, equal to its path below the output folder.
    EXPECT_EQ(lua.name, "lua/main.ab");
    ASSERT_NE(Find(lua, "Assets/Lua/main/Main.lua"), nullptr);
    EXPECT_EQ(Find(lua, "Assets/Lua/main/Main.lua")->type, KilnEngine::LuaObject::AssetTypeName);
    EXPECT_EQ(Find(OpenBundle("ui/icons/back.ab"), "Assets/UI/Icons/Back.png")->type,
              KilnEngine::Texture2D::AssetTypeName);

    // files.bin: every file but the two lists, with its MD5 and size.
    const auto list = FileList();
    // Five content bundles plus Android.ab. files.bin and version.bin are left out of the list.
    ASSERT_EQ(list.size(), 6u);
    for (const App::Pack::HotFileEntry& entry : list) {
        const std::vector<uint8_t> bytes = ReadOut(entry.path);
        EXPECT_EQ(entry.version, "5");
        EXPECT_EQ(entry.size, static_cast<int64_t>(bytes.size())) << entry.path;
        // The hash covers the file exactly as it lies on disk, written as lower-case hex.
        EXPECT_EQ(entry.md5, System::Security::Hash::ToHexLower(System::Security::Hash::Md5(bytes))) << entry.path;
    }

    const RemoteVersion version = System::Json::Parse<RemoteVersion>(AsString(ReadOut("version.bin")));
    EXPECT_EQ(version.app_ver, "2.0.1");
    EXPECT_EQ(version.hot_ver, "5");
    EXPECT_EQ(version.cfg_ver, "0");

    // The first run gave no --cfg-version and got "0"; this one shows that the option reaches
    // version.bin.
    ASSERT_EQ(Pack({"--cfg-version", "7"}), PackTool::kExitSuccess) << errors;
    EXPECT_EQ(System::Json::Parse<RemoteVersion>(AsString(ReadOut("version.bin"))).cfg_ver, "7");
}

// References in materials and prefabs are turned into dependencies between bundles. The chain is
// ui.ab to arts/mat.ab to arts/tex.ab, with a direct edge from ui.ab to arts/tex.ab as well.
TEST_F(PackToolTest, ManifestListsDirectAndTransitiveDependenciesOfReferences) {
    WriteSettings();
    Write("Arts/tex/stone.png", TinyPng());
    Write("Arts/mat/stone.mat", R"({"shader": "UI/Default", "textures": {"_MainTex": "Assets/Arts/tex/stone.png"}})");
    // References by full name, without the prefix, in other case, and one the content lacks.
    Write("UI/Wall.prefab", PrefabJson("Wall", {"Assets/Arts/mat/stone.mat", "Arts/tex/stone.png"}));
    // The first reference differs from the file's path only in case and must still find it. The
    // second has no match in the content, which gives a warning and not an error.
    Write("UI/Floor.prefab", PrefabJson("Floor", {"assets/arts/TEX/stone.png", "Assets/Builtin/missing.png"}));
    ASSERT_EQ(Pack(), PackTool::kExitSuccess) << errors;

    const KilnEngine::AssetBundleManifest manifest = Manifest();
    EXPECT_EQ(manifest.GetDirectDependencies("arts/mat.ab"), (std::vector<std::string>{"arts/tex.ab"}));
    // Both prefabs share ui.ab, so their references are merged: Wall brings the material and the
    // texture, Floor the texture again, and arts/tex.ab is still listed once.
    EXPECT_EQ(manifest.GetDirectDependencies("ui.ab"), (std::vector<std::string>{"arts/mat.ab", "arts/tex.ab"}));
    // Load order: a dependency's own dependencies first.
    EXPECT_EQ(manifest.GetAllDependencies("ui.ab"), (std::vector<std::string>{"arts/tex.ab", "arts/mat.ab"}));
    EXPECT_TRUE(manifest.GetAllDependencies("arts/tex.ab").empty());
    // A bundle without dependencies still has an entry, so the manifest can tell it apart from an
    // unknown name.
    EXPECT_TRUE(manifest.Contains("prefabs/base_settings.ab"));
    EXPECT_NE(errors.find("warning: 'Assets/UI/Floor.prefab' refers to 'Assets/Builtin/missing.png'"),
              std::string::npos)
        << errors;
}

// Zero bytes of source are stored as a single newline, which is still an empty chunk to Lua. The
// rule holds for .proto files under Lua too.
TEST_F(PackToolTest, StoresAnEmptyLuaFileAsAnEmptyModuleTheHostCanRead) {
    WriteSettings();
    Write("Lua/empty.lua", "");
    Write("Lua/module/protos/empty.proto", "");
    ASSERT_EQ(Pack(), PackTool::kExitSuccess) << errors;
    EXPECT_EQ(AsString(Find(OpenBundle("lua.ab"), "Assets/Lua/empty.lua")->bytes), "\n");
    EXPECT_EQ(AsString(Find(OpenBundle("lua/module/protos.ab"), "Assets/Lua/module/protos/empty.proto")->bytes), "\n");
}

// With --lua-encrypt the Lua and proto files are encoded inside bundles that stay readable without
// a key, so the two kinds of encryption are independent.
TEST_F(PackToolTest, LuaEncryptionStoresTheCodecsEncodingOfChunksAndProtos) {
    WriteSettings();
    const std::string chunk = "local t = {}\nfor i = 1, 10 do t[i] = i end\nreturn t\n";
    Write("Lua/util/List.lua", chunk);
    Write("Lua/module/protos/login.proto", "syntax = \"proto3\";\nmessage Login { string name = 1; }\n");
    Write("Texts/plain.txt", "not a chunk");
    ASSERT_EQ(Pack({"--lua-encrypt"}), PackTool::kExitSuccess) << errors;

    // The bytes are copied out because the opened bundle is a temporary that is gone after this
    // statement.
    const std::vector<uint8_t> stored = Find(OpenBundle("lua/util.ab"), "Assets/Lua/util/List.lua")->bytes;
    EXPECT_NE(AsString(stored), chunk);
    const auto key = LuaFramework::LuaChunkCodec::BuildKey();
    // Decoding with the key built here has to give back the source byte for byte, which ties the
    // tool's encoding to the codec the Lua side uses.
    EXPECT_EQ(AsString(LuaFramework::LuaChunkCodec::Decode(stored, key)), chunk);
    const std::vector<uint8_t> proto =
        Find(OpenBundle("lua/module/protos.ab"), "Assets/Lua/module/protos/login.proto")->bytes;
    EXPECT_NE(AsString(LuaFramework::LuaChunkCodec::Decode(proto, key)).find("message Login"), std::string::npos);
    // A text file outside the Lua folder passes through unencoded even with the option on.
    EXPECT_EQ(AsString(Find(OpenBundle("texts.ab"), "Assets/Texts/plain.txt")->bytes), "not a chunk");
}

TEST_F(PackToolTest, BundleEncryptionSealsEveryBundleWithTheClientsKey) {
    WriteSettings();
    Write("Texts/secret.txt", "hidden text");
    ASSERT_EQ(Pack({"--ab-encrypt"}), PackTool::kExitSuccess) << errors;
    // The manifest bundle is sealed like the content bundles, so a reader needs the key before it
    // can learn any dependency.
    for (const char* bundle : {"texts.ab", "prefabs/base_settings.ab", "Android.ab"}) {
        EXPECT_THROW(OpenBundle(bundle, false), System::FormatException) << bundle;
        EXPECT_TRUE(OpenBundle(bundle, true).encrypted) << bundle;
    }
    EXPECT_EQ(AsString(Find(OpenBundle("texts.ab", true), "Assets/Texts/secret.txt")->bytes), "hidden text");
    // Searches the raw file and not the opened bundle, so the text must not show in the stored
    // bytes.
    EXPECT_EQ(AsString(ReadOut("texts.ab")).find("hidden text"), std::string::npos);
}

// Packs twice, with one file changed in between, and expects only that file's bundle to get the
// new version. The whole sequence runs once plain and once encrypted.
TEST_F(PackToolTest, PreviousListKeepsTheVersionOfUnchangedFilesAlsoWhenEncrypted) {
    for (const bool encrypt : {false, true}) {
        SCOPED_TRACE(encrypt ? "encrypted" : "plain");
        // Clears what the plain pass left, so the encrypted pass starts without old bundles to
        // compare with.
        fs::remove_all(Out());
        fs::remove_all(Src());
        WriteSettings();
        Write("Texts/a.txt", "a");
        // A subfolder gets its own bundle, texts/other.ab, so a change to b.txt leaves texts.ab
        // alone.
        Write("Texts/Other/b.txt", "b");
        std::vector<std::string> flags;
        if (encrypt) flags.push_back("--ab-encrypt");

        std::vector<std::string> first = flags;
        first.insert(first.end(), {"--hot-version", "1"});
        ASSERT_EQ(Pack(first), PackTool::kExitSuccess) << errors;
        const std::string keptList = folder.File("files-v1.bin");
        // The second run writes a new files.bin, so the first list is kept outside the output
        // folder. Overwriting is allowed because the second pass of the loop finds the copy from
        // the first.
        fs::copy_file(Out() + "/files.bin", keptList, fs::copy_options::overwrite_existing);
        const auto before = ListEntry("texts.ab");

        Write("Texts/Other/b.txt", "b changed");
        std::vector<std::string> second = flags;
        // The old versions come from this list: an unchanged bundle takes over its "1", a changed
        // one gets "2".
        second.insert(second.end(), {"--hot-version", "2", "--previous", keptList});
        ASSERT_EQ(Pack(second), PackTool::kExitSuccess) << errors;

        // The unchanged bundle keeps its bytes (an encrypted one is not sealed anew) and its version.
        EXPECT_EQ(ListEntry("texts.ab")->version, "1");
        // For the encrypted pass this is the real check: the same content sealed again could give
        // other bytes, and clients would see a changed file.
        EXPECT_EQ(ListEntry("texts.ab")->md5, before->md5);
        EXPECT_EQ(ListEntry("texts/other.ab")->version, "2");
        EXPECT_EQ(ListEntry("Android.ab")->version, "1"); // same dependencies, same manifest
        // Four bundles count here: texts.ab, texts/other.ab, prefabs/base_settings.ab and
        // Android.ab. Only texts/other.ab changed. Unlike the asset summary, this count includes
        // the manifest.
        EXPECT_NE(printed.find("1 written, 3 unchanged"), std::string::npos) << printed;
    }
}

// Equal content is not enough to keep an encrypted bundle; it must also open with the current key.
// Otherwise a change of keys would leave bundles the client can't read.
TEST_F(PackToolTest, AnEncryptedBundleSealedWithAnotherKeyIsWrittenAnew) {
    WriteSettings();
    Write("Texts/a.txt", "a");
    const std::string keys = folder.File("keys.json");
    folder.Write("keys.json", R"({"Code1": "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "CodeBackup": "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"})");
    ASSERT_EQ(Pack({"--ab-encrypt", "--keys", keys}), PackTool::kExitSuccess) << errors;
    // Sealed with the file's key, which the run put back afterwards.
    EXPECT_THROW(OpenBundle("texts.ab", true), System::FormatException);
    // Keys from --keys apply to that run only. The second run depends on this, as it must seal
    // with the compiled ones.
    EXPECT_EQ(BuildSecrets::Current().Code1, BuildSecrets::Compiled().Code1);

    ASSERT_EQ(Pack({"--ab-encrypt"}), PackTool::kExitSuccess) << errors;
    EXPECT_TRUE(OpenBundle("texts.ab", true).encrypted);
    // The content did not change, yet texts.ab, prefabs/base_settings.ab and Android.ab are all
    // written again because the old seals don't open with this key.
    EXPECT_NE(printed.find("3 written, 0 unchanged"), std::string::npos) << printed;
}

// The marker "secretvalue" sits inside the key files and must not turn up in a message. Two kinds
// of failure are tried: JSON that parses but is refused, and JSON that doesn't parse.
TEST_F(PackToolTest, KeyFileErrorsNeverShowTheKeyMaterial) {
    WriteSettings();
    const std::string keys = folder.File("keys.json");
    folder.Write("keys.json", R"({"Code1": "TOO-SHORT-secretvalue"})");
    EXPECT_EQ(Pack({"--ab-encrypt", "--keys", keys}), PackTool::kExitError);
    EXPECT_NE(errors.find("key file"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("secretvalue"), std::string::npos) << errors;
    // A parse error is the easier way to leak, since a parser message may quote the text around
    // the fault.
    folder.Write("keys.json", R"({"Code1": "abc", broken secretvalue)");
    EXPECT_EQ(Pack({"--ab-encrypt", "--keys", keys}), PackTool::kExitError);
    EXPECT_EQ(errors.find("secretvalue"), std::string::npos) << errors;
    // After failed runs the compiled keys must still be in force, so the way out through an error
    // restores them too.
    EXPECT_EQ(BuildSecrets::Current().Code1, BuildSecrets::Compiled().Code1);
}

// Leftover bundles from earlier runs only cause a warning by default. Deleting them takes --clean,
// and even then files that aren't bundles stay.
TEST_F(PackToolTest, StaleBundlesAreReportedAndRemovedWithClean) {
    WriteSettings();
    Write("Texts/a.txt", "a");
    Write("Old/gone.txt", "gone");
    ASSERT_EQ(Pack(), PackTool::kExitSuccess) << errors;
    // Takes away the source of old.ab while the bundle stays in the output folder, which makes it
    // stale for the next run.
    fs::remove_all(Src() + "/Old");
    folder.Write("out/channel.json", "{}"); // not a bundle: never touched

    ASSERT_EQ(Pack(), PackTool::kExitSuccess) << errors;
    EXPECT_NE(errors.find("'old.ab' in the output folder is not part of this build"), std::string::npos) << errors;
    EXPECT_TRUE(OutHas("old.ab"));
    ASSERT_EQ(Pack({"--clean"}), PackTool::kExitSuccess) << errors;
    EXPECT_FALSE(OutHas("old.ab"));
    EXPECT_TRUE(OutHas("channel.json"));
    EXPECT_NE(printed.find("removed stale old.ab"), std::string::npos) << printed;
}

// No settings asset is written here, so the run has one warning to give. It must come through the
// error stream while normal output stays empty.
TEST_F(PackToolTest, QuietPrintsOnlyWarningsAndHiddenFilesAreLeftOut) {
    Write("Texts/a.txt", "a");
    Write(".git/config", "x");
    Write("Texts/.DS_Store", "x");
    ASSERT_EQ(Pack({"--quiet"}), PackTool::kExitSuccess) << errors;
    EXPECT_TRUE(printed.empty()) << printed;
    EXPECT_NE(errors.find("warning: no settings asset"), std::string::npos) << errors;
    // One asset means that .DS_Store was skipped inside a folder that is packed. The .git check
    // below covers a hidden folder as a whole.
    EXPECT_EQ(OpenBundle("texts.ab").assets.size(), 1u);
    EXPECT_FALSE(OutHas(".git.ab"));
}

// Help succeeds without --src and --out, which a normal run requires. A faulty command line names
// the missing option and points to --help.
TEST_F(PackToolTest, HelpPrintsUsageAndABadLineExitsWithTwo) {
    EXPECT_EQ(PackArgs({"--help"}), PackTool::kExitSuccess);
    EXPECT_NE(printed.find("Usage: kiln-pack"), std::string::npos);
    EXPECT_EQ(PackArgs({"--src", Src()}), PackTool::kExitError);
    EXPECT_NE(errors.find("--out DIR is required"), std::string::npos) << errors;
    EXPECT_NE(errors.find("--help"), std::string::npos) << errors;
}

// Every fault stops the build with exit 2, a message naming it, and nothing written.
TEST_F(PackToolTest, ContentFaultsAreClearErrorsAndWriteNothing) {
    // One fault: `setup` damages a valid source tree or the output path, `expected` is a part of
    // the message, and `extra` holds further arguments for the run.
    struct Row {
        const char* label;
        std::function<void(PackToolTest&)> setup;
        std::string expected;
        std::vector<std::string> extra = {};
    };
    // Some rows fail only through the bundle names they lead to. Texts.ab/x/y.txt would go to
    // texts.ab/x.ab, so texts.ab would have to be a folder while Texts/a.txt already makes it a
    // file. Android/x.txt would claim the manifest's own bundle.
    const std::vector<Row> rows = {
        {"missing source", [](PackToolTest& t) { fs::remove_all(t.Src()); }, "source folder '"},
        {"source is a file", [](PackToolTest& t) { fs::remove_all(t.Src()); t.folder.Write("src", "x"); },
         "is not a folder"},
        {"broken link", [](PackToolTest& t) { fs::create_symlink(t.folder.File("nowhere"), t.Src() + "/Texts/l.txt"); },
         "broken link"},
        {"pipe", [](PackToolTest& t) { ::mkfifo((t.Src() + "/Texts/pipe").c_str(), 0600); }, "is not a regular file"},
        {"folder link", [](PackToolTest& t) { fs::create_directory_symlink(t.Src() + "/Texts", t.Src() + "/Loop"); },
         "is a link to a folder"},
        {"case twins", [](PackToolTest& t) { t.Write("texts/A.TXT", "x"); }, "differ only in case"},
        {"manifest name", [](PackToolTest& t) { t.Write("Android/x.txt", "x"); }, "the manifest bundle 'Android.ab'"},
        {"file and folder", [](PackToolTest& t) { t.Write("Texts.ab/x/y.txt", "x"); },
         "the file 'texts.ab' can't also be a folder"},
        {"settings single-file", [](PackToolTest& t) { t.WriteSettings(R"("Prefabs/base_settings")"); },
         "the client reads it from prefabs/base_settings.ab"},
        {"settings type",
         [](PackToolTest& t) {
             // Replaces the valid settings asset that was written before `setup` ran.
             t.Write("Prefabs/base_settings/UpdatableGameConfig.asset", R"({"type": "Other", "value": {}})");
         },
         "must have the type UpdatableGameConfig"},
        {"settings value",
         [](PackToolTest& t) {
             // The value is a plain string where a list of folders belongs.
             t.Write("Prefabs/base_settings/UpdatableGameConfig.asset",
                     R"({"type": "UpdatableGameConfig", "value": {"SingleFileAbPathes": "UI"}})");
         },
         "settings file 'Prefabs/base_settings/UpdatableGameConfig.asset'"},
        {"settings without type", [](PackToolTest& t) { t.Write("Conf/x.asset", R"({"value": {}})"); }, "needs \"type\""},
        {"bad png", [](PackToolTest& t) { t.Write("UI/bad.png", "not a png"); }, "'UI/bad.png' is not a readable PNG"},
        {"bad prefab", [](PackToolTest& t) { t.Write("UI/bad.prefab", "{"); }, "'UI/bad.prefab' is not valid prefab JSON"},
        {"prefab without objects", [](PackToolTest& t) { t.Write("UI/bad.prefab", R"({"kilnPrefab": 1, "objects": []})"); },
         "no objects"},
        {"material without shader", [](PackToolTest& t) { t.Write("UI/bad.mat", "{}"); }, "no shader name"},
        {"control character", [](PackToolTest& t) { t.Write("Texts/a\x01.txt", "x"); }, "can't be used"},
        {"not UTF-8", [](PackToolTest& t) { t.Write("Texts/\xff.txt", "x"); }, "is not UTF-8"},
        // Names files.bin can't carry: its field separator, and what the client refuses in a listed path.
        {"';' in a file name", [](PackToolTest& t) { t.Write("Texts/a;b.txt", "x"); },
         Src() + "/Texts/a;b.txt' can't be used: path 'Texts/a;b.txt' holds ';'"},
        {"';' in a folder name", [](PackToolTest& t) { t.Write("UI;old/b.txt", "x"); },
         Src() + "/UI;old/b.txt' can't be used: path 'UI;old/b.txt' holds ';'"},
        {"':' in a folder name", [](PackToolTest& t) { t.Write("Lua/c:d/e.lua", "x"); },
         Src() + "/Lua/c:d/e.lua' can't be used: path 'Lua/c:d/e.lua' holds ':'"},
        {"'?' in a file name", [](PackToolTest& t) { t.Write("Texts/why?.txt", "x"); }, "holds '?'"},
        {"'#' in a file name", [](PackToolTest& t) { t.Write("Texts/#1.txt", "x"); }, "holds '#'"},
        {"backslash in a folder name", [](PackToolTest& t) { t.Write("Texts/a\\b/c.txt", "x"); },
         "holds a backslash"},
        {"chunk too large",
         [](PackToolTest& t) {
             // One byte over the limit: 2097153 spaces against 2097152. Spaces are valid Lua, so
             // the size is the only fault.
             t.Write("Lua/big.lua", std::string(LuaFramework::LuaChunkCodec::kMaxDecodedBytes + 1, ' '));
         },
         "the client decodes at most 2097152", {"--lua-encrypt"}},
        {"Lua syntax", [](PackToolTest& t) { t.Write("Lua/game/bad.lua", "local = 1\n"); },
         "Lua file 'Lua/game/bad.lua' does not compile: game/bad.lua:1:", {"--lua-bytecode"}},
        {"out is a file", [](PackToolTest& t) { t.folder.Write("out", "x"); }, "exists and is not a folder"},
        {"out inside src", [](PackToolTest&) {}, "lies inside the source folder", {"--out", "IGNORED"}},
        {"missing previous list", [](PackToolTest&) {}, "previous list", {"--previous", "/nonexistent/files.bin"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Rows start from the same valid tree, so the fault in `setup` is the only one. remove_all
        // also copes with a row that turned src or out into a file, and it deletes links without
        // following them.
        fs::remove_all(Src());
        fs::remove_all(Out());
        WriteSettings();
        // Also creates the Texts folder, in which the link and pipe rows make their entries
        // directly.
        Write("Texts/a.txt", "a");
        row.setup(*this);
        std::vector<std::string> args{"--src", Src()};
        // A row that brings its own --out must not get the usual one as well.
        if (!(row.extra.size() >= 2 && row.extra[0] == "--out")) args.insert(args.end(), {"--out", Out()});
        for (size_t i = 0; i < row.extra.size(); ++i) {
            if (row.extra[i] == "--out") {
                // The row's placeholder value is swapped for a folder inside the source, and the
                // extra step of the index skips that placeholder.
                args.insert(args.end(), {"--out", Src() + "/nested"});
                ++i;
            } else {
                args.push_back(row.extra[i]);
            }
        }
        EXPECT_EQ(PackArgs(args), PackTool::kExitError);
        EXPECT_NE(errors.find("kiln-pack: error: " ), std::string::npos) << errors;
        EXPECT_NE(errors.find(row.expected), std::string::npos) << errors;
        // The output folder was removed before the run, so a file found here could only come from
        // the failed build. When out is itself a file, the lookup simply finds nothing.
        EXPECT_FALSE(OutHas("files.bin"));
        EXPECT_FALSE(OutHas("texts.ab"));
        // Matters for the row with the output inside the source: the refusal has to come before
        // the folder is created.
        EXPECT_FALSE(fs::exists(Src() + "/nested"));
    }
}

// Links never lead a read out of --src or a write out of --out.
TEST_F(PackToolTest, LinksLeadingOutOfTheFoldersAreRefusedAndFileLinksInsideArePacked) {
    WriteSettings();
    Write("Lua/main/Main.lua", "Main = 1");
    Write("Texts/a.txt", "a");
    folder.Write("outside/secret.txt", "not content");

    // A file link to a file outside --src.
    fs::create_symlink(folder.File("outside/secret.txt"), Src() + "/Texts/secret.txt");
    EXPECT_EQ(Pack(), PackTool::kExitError);
    // The message names both the link and its target, so the user can find the entry to fix.
    EXPECT_NE(errors.find("'" + Src() + "/Texts/secret.txt' is a link to '" + folder.File("outside/secret.txt") +
                          "', outside the source folder"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(OutHas("files.bin"));
    // Takes the fault away again, so that the next run can fail only because of the output link.
    fs::remove(Src() + "/Texts/secret.txt");

    // A folder link inside --out on the way to a bundle ("lua/main.ab").
    fs::create_directories(Out());
    // Followed blindly, this link would send lua/main.ab to outside/main.ab, beyond the output
    // folder.
    fs::create_directory_symlink(folder.File("outside"), Out() + "/lua");
    EXPECT_EQ(Pack(), PackTool::kExitError);
    EXPECT_NE(errors.find("'" + Out() + "/lua' in the output folder is a link to a folder"), std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(folder.File("outside/main.ab"))) << "written into the link's target";
    EXPECT_FALSE(OutHas("files.bin"));
    // Removes the link itself and leaves the folder it points to.
    fs::remove(Out() + "/lua");

    // A file link to a file inside --src is read as that file.
    fs::create_symlink("a.txt", Src() + "/Texts/b.txt");
    // The link's target "a.txt" is relative, so it resolves next to the link, to Texts/a.txt
    // inside the source.
    ASSERT_EQ(Pack(), PackTool::kExitSuccess) << errors;
    const auto texts = OpenBundle("texts.ab");
    ASSERT_NE(Find(texts, "Assets/Texts/b.txt"), nullptr);
    EXPECT_EQ(AsString(Find(texts, "Assets/Texts/b.txt")->bytes), "a");
    // symlink_status doesn't follow links, so this holds only if the tool made a real folder where
    // the link had been.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(Out() + "/lua")));
}

} // namespace
