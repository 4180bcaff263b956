// Game frames per second from a loopback server into the game connection's
// per-frame delivery (a no-op receive callback), for 64-byte and 4 KiB
// payloads, beside two floors on the same kind of socket, each one thread
// that reads and cuts the frames and does nothing else (no hand-over to
// another thread, no records, no delivery):
// - the copying reader reads into a buffer, appends it to a second one and
//   erases what it cut (a copy of every byte and a move of the rest);
// - the in-place reader reads straight behind the bytes it holds, cuts the
//   frames where they lie and moves only an incomplete frame to the front.
// The fair floor is the in-place one. The server writes a prebuilt run of
// frames as fast as the socket takes them. Every figure runs unpinned and
// pinned: pinned, the connection's I/O thread and the main thread (or the
// floor's one thread) each get a processor of their own, the first two this
// process may use unless KILN_BENCH_CPUS="A,B" names them (the server's
// threads are not pinned). Goal: the connection at 70 % of the in-place
// floor or better, pinned and unpinned, with no heap allocation per frame
// once warmed up (allocs_per_frame counts every thread of the program).

#include "bench/support/AllocationCounter.h"

#include "client/gameserver/Converter.h"
#include "client/gameserver/NetworkManager.h"
#include "client/gameserver/transport/SocketClient.h"
#include "foundation/manager/ManagerBuilder.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Object.h"

#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kFramesPerIteration = 2000;
constexpr int64_t kWarmupFrames = 200000;
constexpr size_t kPatternBytes = 1 << 20;
constexpr size_t kReadBufferBytes = 16384;
constexpr int kConnectTimeoutMillis = 3000;

std::vector<uint8_t> Pattern(size_t payloadBytes) {
    const size_t frameBytes = payloadBytes + 9;
    std::vector<uint8_t> pattern;
    for (uint16_t opcode = 0; pattern.size() + frameBytes <= kPatternBytes || pattern.empty(); ++opcode) {
        const size_t at = pattern.size();
        pattern.resize(at + frameBytes, static_cast<uint8_t>(opcode));
        Networking::Converter::WriteInt32(pattern.data() + at, static_cast<int32_t>(frameBytes));
        pattern[at + 4] = 0;
        Networking::Converter::WriteUInt16(pattern.data() + at + 5, opcode);
        Networking::Converter::WriteUInt16(pattern.data() + at + 7, 0);
    }
    return pattern;
}

// Writes its pattern over and over to every connection until it closes.
class FloodServer {
public:
    explicit FloodServer(std::vector<uint8_t> pattern) : m_Pattern(std::move(pattern)) {
        m_Listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Listen < 0 || bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Listen, 16) != 0 || getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("FloodServer: cannot listen");
        m_Port = ntohs(address.sin_port);
        m_Accept = std::thread([this] { AcceptLoop(); });
    }
    ~FloodServer() {
        m_Stop = true;
        shutdown(m_Listen, SHUT_RDWR);
        close(m_Listen);
        m_Accept.join();
        std::lock_guard<std::mutex> guard(m_Lock);
        for (std::thread& writer : m_Writers) writer.join();
    }
    uint16_t Port() const { return m_Port; }

private:
    void AcceptLoop() {
        while (!m_Stop) {
            const int client = accept(m_Listen, nullptr, nullptr);
            if (client < 0) return;
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Writers.emplace_back([this, client] { Flood(client); });
        }
    }
    void Flood(int client) {
        while (!m_Stop) {
            size_t sent = 0;
            while (sent < m_Pattern.size()) {
                const ssize_t n = send(client, m_Pattern.data() + sent, m_Pattern.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    close(client);
                    return;
                }
                sent += static_cast<size_t>(n);
            }
        }
        close(client);
    }

    std::vector<uint8_t> m_Pattern;
    int m_Listen = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Accept;
    std::mutex m_Lock;
    std::list<std::thread> m_Writers;
};

void Report(benchmark::State& state, int64_t frames, int64_t allocations) {
    state.SetItemsProcessed(frames);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
}

// The two processors of a pinned run: KILN_BENCH_CPUS="A,B", else the
// first two the process may use.
std::pair<int, int> PinnedCpus() {
    if (const char* chosen = std::getenv("KILN_BENCH_CPUS")) {
        int a = -1;
        int b = -1;
        if (std::sscanf(chosen, "%d,%d", &a, &b) == 2 && a >= 0 && b >= 0) return {a, b};
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof(allowed), &allowed);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    if (cpus.size() < 2) throw std::runtime_error("a pinned run needs two processors");
    return {cpus[0], cpus[1]};
}

// Pins the calling thread to one processor (threads it starts meanwhile
// inherit that) and gives it back its old set at the end.
class ThreadPin {
public:
    explicit ThreadPin(int cpu) {
        sched_getaffinity(0, sizeof(m_Old), &m_Old);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof(one), &one) != 0) throw std::runtime_error("cannot pin to the processor");
    }
    ~ThreadPin() { sched_setaffinity(0, sizeof(m_Old), &m_Old); }
    ThreadPin(const ThreadPin&) = delete;
    ThreadPin& operator=(const ThreadPin&) = delete;

private:
    cpu_set_t m_Old;
};

bool Pinned(const benchmark::State& state) { return state.range(1) != 0; }

void BM_NetworkManagerDelivery(benchmark::State& state) {
    FloodServer server(Pattern(static_cast<size_t>(state.range(0))));
    KilnEngine::FrameDriver engine;
    KilnEngine::Ref<Manager::NetworkManager> manager = ManagerBuilder::Get<Manager::NetworkManager>();
    int64_t delivered = 0;
    bool connected = false;
    Manager::OnRecvDelegate callback;
    static_cast<System::Delegate<void(int32_t, uint8_t, int32_t, int32_t, Networking::ByteBufferView)>&>(callback) =
        [&](int32_t recordState, uint8_t, int32_t, int32_t, Networking::ByteBufferView) {
            if (recordState == Manager::NetworkState::Received) ++delivered;
            else connected = recordState == Manager::NetworkState::Connected;
        };
    manager->m_OnRecv = callback;
    const std::pair<int, int> cpus = PinnedCpus();
    std::optional<ThreadPin> mainPin;
    {
        // The transport's I/O thread starts in Connect and keeps the pin it was started with.
        std::optional<ThreadPin> ioPin;
        if (Pinned(state)) ioPin.emplace(cpus.second);
        manager->Connect("127.0.0.1", server.Port(), kConnectTimeoutMillis);
    }
    if (Pinned(state)) mainPin.emplace(cpus.first);
    while (!connected) {
        manager->Update();
        if (!manager->Connected() && delivered == 0 && manager->PendingRecords() == 0) std::this_thread::yield();
    }
    while (delivered < kWarmupFrames) manager->Update();
    // One slow frame, as a game has now and then: the reader runs ahead
    // until the link holds it back, so the link owns its whole working set
    // before the measurement (steady state allocates nothing after that).
    while (manager->Link()->RecordsInFlight() < Manager::NetworkLink::kMaxRecordsInFlight) std::this_thread::yield();
    while (manager->PendingRecords() > 0) manager->Update();

    const int64_t before = Bench::AllocationCount();
    const int64_t start = delivered;
    for (auto _ : state) {
        const int64_t target = delivered + kFramesPerIteration;
        while (delivered < target) manager->Update();
    }
    Report(state, delivered - start, Bench::AllocationCount() - before);
    manager->Close();
    KilnEngine::Object::DestroyImmediate(manager);
    ManagerBuilder::ResetForTests();
}
// Payload bytes, pinned.
void PayloadsPinnedAndNot(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"payload", "pinned"});
    for (int64_t payload : {64, 4096})
        for (int64_t pinned : {0, 1}) bench->Args({payload, pinned});
    bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_NetworkManagerDelivery)->Apply(PayloadsPinnedAndNot);

// The TCP transport alone, its received bytes only counted: how much of the
// gap to the floor is the transport's own.
void BM_SocketClientOnly(benchmark::State& state) {
    const size_t frameBytes = static_cast<size_t>(state.range(0)) + 9;
    FloodServer server(Pattern(static_cast<size_t>(state.range(0))));
    std::atomic<int64_t> bytes{0};
    std::atomic<bool> connected{false};
    Networking::SocketClient client(
        [&](Networking::ConnectStatus status) { connected = status == Networking::ConnectStatus::CONNECTED; },
        [&](const uint8_t*, int count) { bytes.fetch_add(count, std::memory_order_relaxed); });
    const std::pair<int, int> cpus = PinnedCpus();
    std::optional<ThreadPin> mainPin;
    {
        std::optional<ThreadPin> ioPin;
        if (Pinned(state)) ioPin.emplace(cpus.second);
        client.Connect("127.0.0.1", server.Port(), kConnectTimeoutMillis);
    }
    if (Pinned(state)) mainPin.emplace(cpus.first);
    while (!connected) std::this_thread::yield();
    while (bytes.load() < static_cast<int64_t>(kWarmupFrames * frameBytes)) std::this_thread::yield();

    const int64_t before = Bench::AllocationCount();
    const int64_t start = bytes.load();
    for (auto _ : state) {
        const int64_t target = bytes.load() + static_cast<int64_t>(kFramesPerIteration * frameBytes);
        while (bytes.load(std::memory_order_relaxed) < target) std::this_thread::yield();
    }
    const int64_t frames = (bytes.load() - start) / static_cast<int64_t>(frameBytes);
    Report(state, frames, Bench::AllocationCount() - before);
    client.Close();
}
BENCHMARK(BM_SocketClientOnly)->Apply(PayloadsPinnedAndNot);

// Runs `readSome` (one read and the cut of its whole frames, counting
// them into `frames`) through the warm-up and the measurement.
template <class ReadSome>
void RunFloor(benchmark::State& state, int64_t& frames, ReadSome readSome) {
    std::optional<ThreadPin> pin;
    if (Pinned(state)) pin.emplace(PinnedCpus().first);
    while (frames < kWarmupFrames) readSome();
    const int64_t before = Bench::AllocationCount();
    const int64_t start = frames;
    for (auto _ : state) {
        const int64_t target = frames + kFramesPerIteration;
        while (frames < target) readSome();
    }
    Report(state, frames - start, Bench::AllocationCount() - before);
}

// Cuts the whole frames at the front of [data, data + size); returns the
// bytes they take.
size_t CutFrames(const uint8_t* data, size_t size, int64_t& frames) {
    size_t at = 0;
    while (size - at > 8) {
        const int32_t length = Networking::Converter::ReadInt32(data + at);
        if (static_cast<size_t>(length) > size - at) break;
        benchmark::DoNotOptimize(data + at + 9);
        at += static_cast<size_t>(length);
        ++frames;
    }
    return at;
}

// Floor: one thread that copies each read into a second buffer and erases
// what it cut from there.
void BM_BareAsioReader(benchmark::State& state) {
    FloodServer server(Pattern(static_cast<size_t>(state.range(0))));
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.Port()});
    std::vector<uint8_t> buffer(kReadBufferBytes);
    std::vector<uint8_t> stream;
    int64_t frames = 0;
    RunFloor(state, frames, [&] {
        const size_t count = socket.read_some(boost::asio::buffer(buffer));
        stream.insert(stream.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
        const size_t cut = CutFrames(stream.data(), stream.size(), frames);
        stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
    });
}
BENCHMARK(BM_BareAsioReader)->Apply(PayloadsPinnedAndNot);

// The fair floor: one thread that reads behind the bytes it holds and cuts
// the frames in place; only an incomplete frame moves to the front.
void BM_InPlaceReader(benchmark::State& state) {
    const size_t frameBytes = static_cast<size_t>(state.range(0)) + 9;
    FloodServer server(Pattern(static_cast<size_t>(state.range(0))));
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.Port()});
    // A read's room plus room for the incomplete frame left before it.
    std::vector<uint8_t> buffer(kReadBufferBytes + frameBytes);
    size_t held = 0;
    int64_t frames = 0;
    RunFloor(state, frames, [&] {
        held += socket.read_some(boost::asio::buffer(buffer.data() + held, kReadBufferBytes));
        const size_t cut = CutFrames(buffer.data(), held, frames);
        std::memmove(buffer.data(), buffer.data() + cut, held - cut);
        held -= cut;
    });
}
BENCHMARK(BM_InPlaceReader)->Apply(PayloadsPinnedAndNot);

} // namespace

BENCHMARK_MAIN();
