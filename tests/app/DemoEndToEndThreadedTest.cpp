// The embedded demo end to end, as scripts/demo.sh runs it, with the built
// executables as child processes in a scratch folder: kiln-pack builds the
// sample game's packaged version and its signed hot version, kiln-devserver
// serves the remote layout on a loopback port, and kiln-client runs twice
// against it: the first start downloads the hot update, the second finds its
// content current; both run the Lua game to its end and exit 0, and the dev
// server has received telemetry.

#include "app/devserver/DevServerTestClient.h"
#include "app/devserver/GameServer.h"

#include "app/pack/HotFileList.h"

#include "foundation/config/RemoteVersion.h"
#include "kiln/base/Base64.h"
#include "kiln/base/Ed25519.h"
#include "kiln/base/Hash.h"
#include "kiln/base/Json.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using KilnTests::Child;

#if defined(KILN_CLIENT_EXE) && defined(KILN_PACK_EXE) && defined(KILN_DEVSERVER_EXE) && defined(KILN_DEMO_SOURCE_DIR)
// The four paths count only as a set. If one is missing, the other branch defines the same names
// as empty strings, so the code below still compiles and SetUp skips the tests.
constexpr bool kHaveExecutables = true;
const std::string kClientExe = KILN_CLIENT_EXE;
const std::string kPackExe = KILN_PACK_EXE;
const std::string kDevServerExe = KILN_DEVSERVER_EXE;
const std::string kSourceDir = KILN_DEMO_SOURCE_DIR;
#else
constexpr bool kHaveExecutables = false;
const std::string kClientExe, kPackExe, kDevServerExe, kSourceDir;
#endif

// The layout scripts/demo.sh lays out (see there).
constexpr const char* kBranch = "master";
// The slash makes two folder levels: with the branch, the served files sit under
// server/client/master/Android/default.
constexpr const char* kPlatform = "Android/default";
constexpr const char* kAppVersion = "1.0.0";
// The hot versions double as folder names below the app version: 1.0.0/1 and 1.0.0/2.
constexpr const char* kPackagedHot = "1";
constexpr const char* kNextHot = "2";
constexpr const char* kGameDone = ": done, quitting";
// At the 60 frames per second RunClient asks for, 3000 frames last about 50 seconds, well inside
// the child timeout. A run that reaches the limit counts as one the game did not quit.
constexpr int kFrameLimit = 3000;
constexpr const char* kGameEcho = "[game] game server: echo of opcode 100 (error code 0): hello from the sample game";
// Generous: the sanitizer builds run the children several times slower.
constexpr auto kChildTimeout = std::chrono::seconds(240);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The launcher's last progress bar line ("[###...] ..."), or nothing.
std::string LastBarLine(const std::string& output) {
    // Walks the output line by line and keeps the latest match; a final line without a newline
    // ends at the text's size. Log lines such as "[game] ..." also start with a bracket, so the
    // second character decides, and the length check guards reading it.
    std::string last;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (end - start > 1 && output[start] == '[' && (output[start + 1] == '#' || output[start + 1] == '.'))
            last = output.substr(start, end - start);
        start = end + 1;
    }
    return last;
}

// A file that does not exist yet reads as an empty string, which lets the polling loops below
// start before a child has written its log.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a child
// started next reads all of it.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Makes a fresh Ed25519 key for each layout and returns it as PKCS#8 PEM text. The null cipher
// leaves it unencrypted, so kiln-pack can read it without a passphrase.
std::string NewKeyPem() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The pointer refers to the BIO's own buffer, so the text is copied out before the BIO is
    // freed on return.
    return std::string(data, static_cast<size_t>(size));
}

// Decodes a files.bin into a map by path, so that two versions can be compared entry by entry. If
// a path occurred twice, the later entry would win.
std::map<std::string, App::Pack::HotFileEntry> ListOf(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    std::map<std::string, App::Pack::HotFileEntry> entries;
    // The span only views `bytes`, which therefore has to stay alive through the decoding.
    for (App::Pack::HotFileEntry& entry : App::Pack::HotFileList::Decode(
             std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), file.string()))
        entries[entry.path] = std::move(entry);
    return entries;
}

// The client's last line says how many frames ran: fewer than the limit
// when the game quit it.
bool QuitByTheGame(const std::string& output) {
    // The pattern includes exit code 0, so a run that ended with another code fails here whatever
    // its frame count. 412 frames pass, 3000 do not.
    static const std::regex ran("kiln-client: ran ([0-9]+) frames, exit code 0");
    std::smatch match;
    return std::regex_search(output, match, ran) && std::stoi(match[1]) < kFrameLimit;
}

// Strips the end only, for instance a text file's last newline. The cast is needed because isspace
// is undefined for negative char values.
std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Holds one scratch installation per test. LayOut comes first, as it sets the prefix and the
// public key; StartServer then learns the ports and writes the configuration; RunClient needs the
// boot file that this produces. WriteConfiguration may be called again between runs to point the
// next client at another game server.
class DemoEndToEndThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, with no
        // server started.
        if (!kHaveExecutables) GTEST_SKIP() << "the executables' paths were not compiled in";
    }
    void TearDown() override {
        // The pointer is null when the test was skipped or its layout failed before the server was
        // created.
        if (server) {
            server->Signal(SIGTERM);
            EXPECT_EQ(server->Wait(kChildTimeout), 0) << "kiln-devserver stops cleanly on SIGTERM\n" << ReadFile(Path("devserver.log"));
        }
    }

    fs::path Path(const std::string& relative) const { return fs::path(folder.Path()) / relative; }

    // Runs one tool to its end and returns its exit code. A timeout is recorded as a failure and
    // also returned as -1, so the caller's comparison with 0 fails and shows the log.
    int Tool(const std::vector<std::string>& args, const std::string& log) {
        Child child(args, Path(log));
        EXPECT_TRUE(child.Started()) << args[0];
        const std::optional<int> code = child.Wait(kChildTimeout);
        EXPECT_TRUE(code) << args[0] << " did not finish";
        return code.value_or(-1);
    }

    // What scripts/demo.sh does before it starts the client.
    void LayOut() {
        const fs::path source(kSourceDir);
        const fs::path packaged = Path("stage/packaged");
        // Has to exist before the .lua files are copied: copy() places a file inside an existing
        // folder, but would otherwise create a file with the folder's name.
        fs::create_directories(packaged / "Lua/ToLua/Lua");
        fs::copy(source / "content/game/base", packaged, fs::copy_options::recursive);
        // The iterator does not descend, so only the scripts directly in this folder are taken.
        for (const auto& entry : fs::directory_iterator(source / "content/streaming/ToLua")) {
            if (entry.path().extension() == ".lua") fs::copy(entry.path(), packaged / "Lua/ToLua/Lua");
        }
        const fs::path hot = Path("stage/hot");
        // The hot version starts as a full copy of the packaged one and is then overlaid. Files
        // the overlay does not touch keep their content and so their md5, which is what keeps them
        // out of the download.
        fs::copy(packaged, hot, fs::copy_options::recursive);
        // Without overwrite_existing the copy would throw on the first file that both trees
        // contain.
        fs::copy(source / "content/game/hot", hot, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

        const std::string pem = NewKeyPem();
        WriteFile(Path("keys/hotfiles.pem"), pem);
        fs::permissions(Path("keys/hotfiles.pem"), fs::perms::owner_read | fs::perms::owner_write);
        // The private half goes to kiln-pack as a file; the client gets just this encoded public
        // half, through the boot file.
        publicKey = System::Base64::Encode(System::Security::Ed25519::PublicKeyOf(pem));

        // Version 1 has to be packed first, as version 2 takes its files.bin as the previous list.
        // A failed assertion returns from LayOut alone, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(Tool({kPackExe, "--src", packaged.string(), "--out", Path("pack/1").string(), "--app-version",
                        kAppVersion, "--hot-version", kPackagedHot, "--quiet"},
                       "pack1.log"),
                  0)
            << ReadFile(Path("pack1.log"));
        ASSERT_EQ(Tool({kPackExe, "--src", hot.string(), "--out", Path("pack/2").string(), "--app-version", kAppVersion,
                        "--hot-version", kNextHot, "--previous", Path("pack/1/files.bin").string(), "--sign-key",
                        Path("keys/hotfiles.pem").string(), "--quiet"},
                       "pack2.log"),
                  0)
            << ReadFile(Path("pack2.log"));

        fs::create_directories(Path("streaming"));
        fs::copy(source / "content/streaming/channel.json", Path("streaming"));
        // The client's own streaming folder holds version 1, so the server's version 2 is an
        // update to it.
        fs::copy(Path("pack/1"), Path("streaming"), fs::copy_options::recursive);

        prefix = Path(std::string("server/client/") + kBranch + "/" + kPlatform);
        fs::create_directories(prefix / kAppVersion);
        fs::copy(Path("pack/1"), prefix / kAppVersion / kPackagedHot, fs::copy_options::recursive);
        fs::copy(Path("pack/2"), prefix / kAppVersion / kNextHot, fs::copy_options::recursive);
        // The record at the prefix is that of version 2, which makes it the version the server
        // announces although both are served.
        fs::copy(Path("pack/2/version.bin"), prefix / "version.bin");
        WriteFile(Path("server/client/apps/ostrel_android.json"), R"({"appUrl": "", "marketUrl": ""})");
    }

    void StartServer() {
        // No port is passed on the command line; the addresses are read back from the server's
        // log.
        server = std::make_unique<Child>(std::vector<std::string>{kDevServerExe, "--root", Path("server").string()},
                                         Path("devserver.log"));
        ASSERT_TRUE(server->Started());
        // Group 1 is the whole address, group 2 the port alone.
        const std::regex listening("kiln-devserver listening on (http://127\\.0\\.0\\.1:([0-9]+))");
        const auto deadline = Clock::now() + kChildTimeout;
        std::smatch match;
        std::string log;
        // Stops early if the server exits, so a failed start is reported at once and not after the
        // full timeout.
        while (Clock::now() < deadline && !server->Poll()) {
            log = ReadFile(Path("devserver.log"));
            // The match holds iterators into `log`, so the text must stay unchanged from here
            // until the groups are copied below.
            if (std::regex_search(log, match, listening)) break;
            std::this_thread::sleep_for(kPollInterval);
        }
        ASSERT_FALSE(match.empty()) << "no address printed:\n" << log;
        // Copied now because the next search overwrites `match`.
        url = match[1];
        port = static_cast<uint16_t>(std::stoi(match[2]));
        // Printed before the listening line.
        const std::regex game("kiln-devserver game server on (tcp://127\\.0\\.0\\.1:[0-9]+) and "
                              "(ws://127\\.0\\.0\\.1:[0-9]+)");
        ASSERT_TRUE(std::regex_search(log, match, game)) << "no game server printed:\n" << log;
        gameTcp = match[1];
        // The printed WebSocket address has no path; the client connects to /game on it.
        gameWs = std::string(match[2]) + "/game";
        WriteConfiguration(gameTcp);
    }

    // The region's configuration on the server and in the boot file, with
    // the game server the sample game greets. The served version record
    // gets a configuration version of its own, so a client that saved the
    // previous configuration asks for this one.
    void WriteConfiguration(const std::string& gameServer) {
        // Starts from the packed record each time, not from the one already served, so the
        // configuration version is the one field that changes: cfg-1 from StartServer, cfg-2 from
        // the next call.
        RemoteVersion version = System::Json::Parse<RemoteVersion>(ReadFile(Path("pack/2/version.bin")));
        version.cfg_ver = "cfg-" + std::to_string(++configurations);
        WriteFile(prefix / "version.bin", System::Json::Serialize(version, true));
        // The telemetry appends its fields with "&", so the report address has a query.
        const std::string region = R"({"region_id": 1, "is_abroad": true, "report_mode": true, "web_addr": [")" + url +
                                   R"("], "bug_report_url": ")" + url +
                                   R"(/telemetry/report?app=kiln-demo", "time_server": [")" + url +
                                   R"(/time"], "login_server": ")" + gameServer + R"("})";
        // The same region object is used twice: as a one-element array on the server and as the
        // local configuration in the boot file, so both name the same game server.
        WriteFile(prefix / "primary_conf.bin", "[" + region + "]");
        WriteFile(Path("boot.json"), std::string(R"({"branch": ")") + kBranch +
                                         R"(", "build_timestamp": "kiln-demo", "region_id": 1, "update_mode": true,)"
                                         R"( "lua_bundle_mode": true, "res_bundle_mode": true,)"
                                         R"( "hotfiles_public_key": ")" + publicKey + R"(", "local_configs": [)" +
                                         region + "]}");
    }

    struct ClientRun {
        // Empty if the client did not start or was still running at the deadline; tests assert it
        // before reading the value.
        std::optional<int> code;
        std::string output;
    };

    // One start of the client, which the game ends by itself well inside
    // the frame limit; once its output shows `stopWhen` (if given) the
    // client is asked to stop as Ctrl-C would.
    ClientRun RunClient(const std::string& log, const std::string& stopWhen = {}) {
        // The data folder is the same for every run of a test, so a second start finds the patch
        // files and saved state of the first.
        Child client({kClientExe, "--boot", Path("boot.json").string(), "--streaming", Path("streaming").string(),
                      "--data", Path("data").string(), "--fps", "60", "--frames", std::to_string(kFrameLimit)},
                     Path(log));
        ClientRun run;
        if (!client.Started()) return run;
        const auto deadline = Clock::now() + kChildTimeout;
        bool asked = false;
        // Polls instead of waiting, because the log has to be watched for `stopWhen` while the
        // client runs.
        while (!client.Poll() && Clock::now() < deadline) {
            if (!asked && !stopWhen.empty() && ReadFile(Path(log)).find(stopWhen) != std::string::npos) {
                // Sent once; the loop then goes on until the client exits or the same deadline
                // passes.
                client.Signal(SIGTERM);
                asked = true;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        // Asked once more after the loop: still empty means that the deadline ended it.
        run.code = client.Poll();
        // Read again at the end, so that lines written after the last poll are included.
        run.output = ReadFile(Path(log));
        return run;
    }

    // Takes the number after the first colon of the reply; stoll stops at the first character that
    // is not a digit, so {"count":12} gives 12. A failed request gives -1, which fails the test's
    // check for more than 0.
    int64_t TelemetryCount() {
        DevServerTests::RawConnection connection(port);
        const auto reply = connection.Get("/telemetry/count");
        if (!reply || reply->status != 200) return -1;
        const std::string& body = reply->body;
        return std::stoll(body.substr(body.find(':') + 1));
    }

    // Declared before the server, so it is destroyed after it: members go in reverse order, and
    // the server's files outlive its process object.
    KilnTests::ScratchFolder folder{"demo-e2e"};
    std::unique_ptr<Child> server;
    // The server folder of this branch and platform; version.bin and primary_conf.bin are written
    // directly into it.
    fs::path prefix;
    std::string publicKey;
    std::string url;
    std::string gameTcp;
    std::string gameWs;
    // Counts the configurations written, which gives each one a distinct version string.
    int configurations = 0;
    uint16_t port = 0;
};

} // namespace

TEST_F(DemoEndToEndThreaded, FirstStartDownloadsTheHotUpdateAndTheSecondFindsItCurrent) {
    ASSERT_NO_FATAL_FAILURE(LayOut());
    ASSERT_NO_FATAL_FAILURE(StartServer());

    // The files the hot version changed: what the first start must download.
    const auto packagedList = ListOf(Path("pack/1/files.bin"));
    const auto hotList = ListOf(Path("pack/2/files.bin"));
    std::vector<App::Pack::HotFileEntry> changed;
    for (const auto& [path, entry] : hotList) {
        const auto before = packagedList.find(path);
        // New paths and changed md5s count; files that the hot version dropped do not, as there is
        // nothing to download for them.
        if (before == packagedList.end() || before->second.md5 != entry.md5) changed.push_back(entry);
    }
    ASSERT_FALSE(changed.empty());
    // With some files kept, the count in the client's output tells a partial update from a
    // download of the whole list.
    ASSERT_LT(changed.size(), hotList.size()) << "the hot version keeps some files of the packaged one";

    const ClientRun first = RunClient("client1.log");
    ASSERT_TRUE(first.code) << "the first start did not end:\n" << first.output;
    EXPECT_EQ(*first.code, 0) << first.output;
    EXPECT_NE(first.output.find("launch: Launch.UpdateHotFilesState"), std::string::npos) << first.output;
    // Ties the client's own count to the one worked out here from the two lists.
    EXPECT_NE(first.output.find("hot update: downloaded " + std::to_string(changed.size()) + " files"),
              std::string::npos)
        << first.output;
    EXPECT_EQ(first.output.find("alert: "), std::string::npos) << first.output;
    // The demo's batch is a few kilobytes, done between two frames: its bar still ends full.
    EXPECT_NE(LastBarLine(first.output).find("] 100%("), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("[game] Main: running hot update 2 (hot version 2)"), std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("[game] roster: Ostrel, Marlo, Brenn, Tavren (4 heroes, via cjson)"),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find(kGameDone), std::string::npos) << first.output;
    // The game's own services: the engine log, the hot version's text asset,
    // the game server over TCP, and quitting by itself.
    EXPECT_NE(first.output.find("[Log] [game] Main:"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("[game] motd: " + Trimmed(ReadFile(fs::path(kSourceDir) / "content/game/hot/Texts/motd.txt"))),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("[game] game server: connecting to " + gameTcp), std::string::npos) << first.output;
    EXPECT_NE(first.output.find(kGameEcho), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("[game] game server: heartbeat answered in"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("[game] OnApplicationQuit after"), std::string::npos) << first.output;
    EXPECT_TRUE(QuitByTheGame(first.output)) << "the game quits the client by itself\n" << first.output;
    // Checks the downloaded bytes and not just the report. A file that is absent hashes to nothing
    // and is compared as "missing", so it fails with its path shown.
    for (const App::Pack::HotFileEntry& entry : changed) {
        EXPECT_EQ(System::Security::Hash::Md5File(Path("data/patch/" + entry.path)).value_or("missing"), entry.md5)
            << entry.path;
    }

    // The second start greets the game server over WebSocket.
    WriteConfiguration(gameWs);
    // Reuses the first run's data folder; with an empty one the client would have version 2 to
    // download again.
    const ClientRun second = RunClient("client2.log");
    ASSERT_TRUE(second.code) << "the second start did not end:\n" << second.output;
    EXPECT_EQ(*second.code, 0) << second.output;
    EXPECT_EQ(second.output.find("Launch.UpdateHotFilesState"), std::string::npos) << second.output;
    EXPECT_EQ(Count(second.output, "hot update: nothing to download"), 1u) << second.output;
    EXPECT_NE(second.output.find("[game] Main: running hot update 2 (hot version 2)"), std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find(kGameDone), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("[game] game server: connecting to " + gameWs), std::string::npos) << second.output;
    EXPECT_NE(second.output.find(kGameEcho), std::string::npos) << second.output;
    EXPECT_TRUE(QuitByTheGame(second.output)) << second.output;

    // Asked while the server still runs, since TearDown stops it.
    EXPECT_GT(TelemetryCount(), 0);
}

TEST_F(DemoEndToEndThreaded, AGameServerThatCannotBeReachedEndsTheRunWithExitCodeOne) {
    ASSERT_NO_FATAL_FAILURE(LayOut());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    // A port nothing listens on: the one of a game server stopped at once.
    uint16_t closedPort = 0;
    {
        App::DevServer::GameServer stopped;
        stopped.Start();
        // Read while the server is up; after Stop the number remains as an address that should
        // refuse connections.
        closedPort = stopped.TcpPort();
        stopped.Stop();
    }
    // Replaces the address that StartServer wrote, and has to do so before the client reads its
    // boot file.
    WriteConfiguration("tcp://127.0.0.1:" + std::to_string(closedPort));

    const ClientRun run = RunClient("client-unreachable.log");
    ASSERT_TRUE(run.code) << run.output;
    // The code alone could come from some other failure, so the two lines checked below show that
    // the game chose it after its connection failed.
    EXPECT_EQ(*run.code, 1) << run.output;
    EXPECT_NE(run.output.find("[game] game server: could not connect"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("done, quitting with exit code 1"), std::string::npos) << run.output;
}

TEST_F(DemoEndToEndThreaded, AHotListWhoseSignatureDoesNotMatchIsRefusedWithTheAlert) {
    ASSERT_NO_FATAL_FAILURE(LayOut());
    // The list as served no longer matches what the release key signed.
    const fs::path signature = prefix / kAppVersion / kNextHot / "files.bin.sig";
    std::string bytes = ReadFile(signature);
    // Makes sure that byte 10 exists and that the file is the bare signature.
    ASSERT_EQ(bytes.size(), System::Security::Ed25519::SignatureSize);
    // Flips a single bit and keeps the length, so the refusal has to come from verifying the
    // signature and not from its size.
    bytes[10] = static_cast<char>(bytes[10] ^ 0x40);
    WriteFile(signature, bytes);
    ASSERT_NO_FATAL_FAILURE(StartServer());

    // No game runs here to quit the client, so the alert's line is the cue for SIGTERM; a client
    // stopped that way is expected to exit with 0.
    const ClientRun run = RunClient("client-refused.log", "alert: ");
    ASSERT_TRUE(run.code) << run.output;
    EXPECT_EQ(*run.code, 0) << run.output;
    EXPECT_NE(run.output.find("launch: Launch.CheckHotUpdateState"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("alert: "), std::string::npos) << run.output;
    // Nothing of the unverified list was fetched, and the game never ran.
    EXPECT_EQ(run.output.find("Launch.UpdateHotFilesState"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[game]"), std::string::npos) << run.output;
    // Goes through the whole hot list, not just the changed files, as none of them may reach the
    // patch folder.
    for (const auto& [path, entry] : ListOf(Path("pack/2/files.bin"))) {
        EXPECT_FALSE(fs::exists(Path("data/patch/" + path))) << path;
    }
}
