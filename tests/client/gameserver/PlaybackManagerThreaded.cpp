// Replay playback from a loopback HTTP server: both file layouts, batches
// spread over frames, cut and short last frames, failed downloads and the
// before-decode veto.

#include "GameServerTestSupport.h"

#include "client/gameserver/PlaybackManager.h"
#include "kiln/engine/net/WebRequest.h"
#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <functional>
#include <optional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace GameServerTests;
using KilnTests::HttpRequest;
using KilnTests::HttpResponse;
using Manager::PlaybackManager;

namespace {

// Drives real downloads through PlaybackManager and compares what reaches the receive callback
// with frames built by hand. Serve puts bytes in a map, the fallback handler answers each request
// from it, and Play starts the download and steps frames until the result callback fires.
// Deliveries gather in the base fixture's list, so tests that play several files clear it between
// them. A file must be served before it is played, since an unknown path gets a 404.
class PlaybackManagerThreaded : public GameServerTest {
protected:
    static constexpr int kFrameBudget = 3000;

    PlaybackManagerThreaded() {
        KilnEngine::Networking::WebRequest::ResetForTests();
        playback = ManagerBuilder::Get<PlaybackManager>();
        // The handler shares the file map and the query log with the test body, so both it and
        // Serve take the lock.
        server.SetFallback([this](const HttpRequest& request, HttpResponse& response) {
            std::lock_guard<std::mutex> guard(m_Lock);
            queries.push_back(request.path + "?" + request.query);
            auto found = files.find(request.path);
            if (found == files.end()) {
                response.status = 404;
                response.SetContent("missing", "text/plain");
                return;
            }
            response.SetContent(std::string(found->second.begin(), found->second.end()), "application/octet-stream");
        });
        server.Start();
    }
    ~PlaybackManagerThreaded() override {
        // Members are destroyed in reverse order, so the map, the log and the lock would go before
        // the server. Stopping it here keeps a late request from reaching them.
        server.Stop();
        KilnEngine::Networking::WebRequest::ResetForTests();
    }

    void Serve(const std::string& path, const Bytes& bytes) {
        std::lock_guard<std::mutex> guard(m_Lock);
        files[path] = bytes;
    }
    // Checks before each step and once more after the last, so a condition met by the final step
    // still counts. Each pass sleeps at least 1 ms, which gives the download some three seconds of
    // real time before this gives up.
    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < kFrameBudget; ++i) {
            if (done()) return true;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Plays the file and waits for the callback.
    std::optional<bool> Play(const std::string& path, PlaybackManager::BeforeDecode before = nullptr) {
        // Stays empty if the callback never comes within the budget, so a test expecting false can
        // tell a reported failure from silence.
        std::optional<bool> result;
        playback->Download(server.Url(path), [&result](bool ok) { result = ok; }, before);
        StepUntil([&] { return result.has_value(); });
        return result;
    }
    // Frame numbers in which frames reached the receive callback.
    std::set<int> DeliveryFrames() const {
        std::set<int> numbers;
        for (const Delivery& d : deliveries) numbers.insert(d.frame);
        return numbers;
    }

    KilnEngine::Ref<PlaybackManager> playback;
    KilnTests::LoopbackHttpServer server;
    std::mutex m_Lock;
    std::map<std::string, Bytes> files;
    std::vector<std::string> queries;
};

// 50 frames of 100 bytes each: 5000 bytes in all.
std::vector<Delivery> FiftyFrames(Bytes& file, bool newLayout) {
    // Appends to the file and returns the deliveries it should produce. The new layout has a
    // 9-byte header and the old one 7, so payloads of 91 and 93 bytes both make 100-byte frames.
    std::vector<Delivery> expected;
    for (int i = 0; i < 50; ++i) {
        const Bytes payload(newLayout ? 91 : 93, static_cast<uint8_t>(i));
        const Bytes frame = newLayout ? ServerFrame(2, static_cast<uint16_t>(i), 1, payload)
                                      : LegacyFrame(2, static_cast<uint16_t>(i), 1, payload);
        file.insert(file.end(), frame.begin(), frame.end());
        expected.push_back(FrameOf(2, i, 1, payload));
    }
    return expected;
}

TEST_F(PlaybackManagerThreaded, BothLayoutsAreDeliveredInBatchesOverSeveralFrames) {
    for (bool newLayout : {true, false}) {
        SCOPED_TRACE(newLayout ? "new layout" : "old layout");
        deliveries.clear();
        Bytes file;
        const std::vector<Delivery> expected = FiftyFrames(file, newLayout);
        ASSERT_EQ(file.size(), 5000u);
        // Download takes no layout argument; the test changes the path's ending together with the
        // layout of the bytes.
        const std::string path = newLayout ? "/battle.binn" : "/battle.bin";
        Serve(path, file);
        EXPECT_EQ(Play(path), std::optional<bool>(true));
        Step();
        EXPECT_EQ(deliveries, expected);
        EXPECT_GE(DeliveryFrames().size(), 2u) << "2048-byte batches, not the whole file in one frame";
    }
    ASSERT_EQ(queries.size(), 2u);
    // A search limited to position 0 is a prefix test. The test passes no query itself, so the
    // time parameter is added on the way to the server.
    EXPECT_EQ(queries[0].rfind("/battle.binn?time=", 0), 0u) << queries[0];
}

TEST_F(PlaybackManagerThreaded, FilesThatDoNotEndOnAWholeFrameEndWithFalse) {
    Bytes whole;
    const std::vector<Delivery> frames = FiftyFrames(whole, true);
    Bytes oldWhole;
    FiftyFrames(oldWhole, false);
    // The delivered count is the number of whole frames ahead of the bad tail. Cutting 30 of 5000
    // bytes leaves 49 frames and 70 bytes over; keeping 300 bytes leaves 3 frames, then a length
    // of 5, less than the 9-byte header.
    struct Case {
        const char* name;
        std::string path;
        Bytes file;
        size_t delivered;
    } cases[] = {
        {"new layout, last frame cut", "/cut.binn", Slice(whole, 0, whole.size() - 30), 49},
        {"new layout, a few stray bytes", "/stray.binn", Concat({whole, Bytes{0, 0, 0}}), 50},
        {"new layout, too short a length", "/short.binn", Concat({Slice(whole, 0, 300), Bytes{0, 0, 0, 5, 1, 2, 3, 4, 5}}), 3},
        {"old layout, last frame cut", "/cut.bin", Slice(oldWhole, 0, oldWhole.size() - 1), 49},
        {"old layout, length below seven", "/short.bin", Concat({Slice(oldWhole, 0, 200), Bytes{0, 6, 0, 0, 0, 0, 0}}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deliveries.clear();
        Serve(c.path, c.file);
        EXPECT_EQ(Play(c.path), std::optional<bool>(false));
        Step();
        EXPECT_EQ(deliveries.size(), c.delivered);
    }
}

TEST_F(PlaybackManagerThreaded, OldLayoutFramesOfSevenAndEightBytesHaveNoNegativeSize) {
    // An empty payload makes a frame of just the 7-byte header, and one byte makes 8: the smallest
    // sizes the old layout can hold.
    const Bytes file = Concat({LegacyFrame(0, 1, 2, {}), LegacyFrame(0, 3, 4, Bytes{9})});
    Serve("/tiny.bin", file);
    EXPECT_EQ(Play("/tiny.bin"), std::optional<bool>(true));
    Step();
    EXPECT_EQ(deliveries, (std::vector<Delivery>{FrameOf(0, 1, 2, {}), FrameOf(0, 3, 4, Bytes{9})}));
}

TEST_F(PlaybackManagerThreaded, FailedOrEmptyDownloadsAndADamagedPayloadGiveFalse) {
    Serve("/empty.binn", {});
    EXPECT_EQ(Play("/missing.binn"), std::optional<bool>(false));
    EXPECT_EQ(Play("/empty.binn"), std::optional<bool>(false));
    // The second frame is flagged as compressed but carries plain text, so unpacking it fails
    // after the first has already been accepted.
    Serve("/damaged.binn", Concat({ServerFrame(0, 1, 0, Text("ok")), ServerFrame(1, 2, 0, Text("not gzip"))}));
    EXPECT_EQ(Play("/damaged.binn"), std::optional<bool>(false));
    Step();
    EXPECT_EQ(deliveries, std::vector<Delivery>{FrameOf(0, 1, 0, Text("ok"))});
    // The count spans the whole test, so the missing and empty files must not log under this
    // prefix.
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Error, "PlaybackManager.OnDecode>"), 1u);
}

TEST_F(PlaybackManagerThreaded, BeforeDecodeReturningFalseStopsWithoutCallback) {
    Serve("/veto.binn", ServerFrame(0, 1, 0, Text("x")));
    int asked = 0;
    bool called = false;
    playback->Download(server.Url("/veto.binn"), [&](bool) { called = true; }, [&] {
        ++asked;
        return false;
    });
    ASSERT_TRUE(StepUntil([&] { return asked == 1; }));
    // Further frames give a wrongly sent callback or delivery the chance to show up.
    Step(5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(deliveries.empty());

    // Without callbacks at all the frames still play.
    playback->Download(server.Url("/veto.binn"), nullptr, nullptr);
    // Playing the same file also shows that the earlier veto does not block a later download.
    EXPECT_TRUE(StepUntil([&] { return deliveries.size() == 1; }));
}

TEST_F(PlaybackManagerThreaded, ReplayedFramesInterleaveWithLiveOnes) {
    UseFakeTransports();
    FakeSocketClient& live = ConnectFake();
    Bytes file;
    FiftyFrames(file, true);
    Serve("/mixed.binn", file);
    std::optional<bool> result;
    playback->Download(server.Url("/mixed.binn"), [&](bool ok) { result = ok; }, nullptr);
    // Waiting for the first replayed frame puts the live one in after playback has begun.
    ASSERT_TRUE(StepUntil([&] { return FramesOnly().size() >= 1; }));
    live.Deliver(ServerFrame(0, 999, 0, Text("live")));
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }));
    Step();
    // Fifty replayed frames plus the live one. Only the total is checked, not where the live frame
    // lands among the others.
    EXPECT_EQ(FramesOnly().size(), 51u);
    EXPECT_TRUE(*result);
}

} // namespace
