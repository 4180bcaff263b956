// Loading 100 bundles of 20 assets each: synchronously, asynchronously
// (workers unpack, the frame loop hands the bundles over), and, as the floor,
// reading the same bytes from 2000 plain files.

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/TextAsset.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace KilnEngine;

namespace {

constexpr int kBundles = 100;
// 100 bundles of 20 assets at 2048 bytes make 2000 assets and 4,096,000 bytes per iteration in all
// three benchmarks.
constexpr int kAssetsPerBundle = 20;
constexpr size_t kAssetBytes = 2048;

std::string AssetName(int asset) { return "Assets/Content/item_" + std::to_string(asset) + ".bytes"; }

// The same pair gives the same bytes in every run, and each pair within the ranges above has its
// own seed. Bundle 0, asset 0 starts at state 1; the first step gives 1015568748, whose top byte
// is 60.
std::vector<uint8_t> AssetBytes(int bundle, int asset) {
    std::vector<uint8_t> bytes(kAssetBytes);
    uint32_t state = static_cast<uint32_t>(bundle * 7919 + asset * 104729 + 1);
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u; // varied bytes so compression has real work
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// The content, generated once per process in a temp folder.
class Content {
public:
    // Built on the first call and removed at process exit. Each benchmark calls this before its
    // loop, so generating the files is never timed.
    static Content& Get() {
        static Content content;
        return content;
    }
    std::string BundlePath(int bundle) const { return m_Root + "/bundles/b" + std::to_string(bundle) + ".ab"; }
    std::string PlainPath(int bundle, int asset) const {
        return m_Root + "/plain/b" + std::to_string(bundle) + "_" + std::to_string(asset) + ".bytes";
    }
    ~Content() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(m_Root, ec);
    }

private:
    Content() {
        // The process id keeps benchmark processes running at the same time out of each other's
        // folders.
        m_Root = (std::filesystem::temp_directory_path() / ("kiln-bundle-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(m_Root + "/plain");
        for (int b = 0; b < kBundles; ++b) {
            AssetBundleWriter writer("bench/b" + std::to_string(b) + ".ab");
            for (int a = 0; a < kAssetsPerBundle; ++a) {
                const std::vector<uint8_t> bytes = AssetBytes(b, a);
                // Asset names depend on the asset number alone, so every bundle holds the same 20
                // names with different bytes. Lookups must therefore go through a particular
                // bundle.
                writer.AddBytes(AssetName(a), bytes);
                // The temporary stream closes at the end of this statement, so the file is flushed
                // before the next one is made.
                std::ofstream(PlainPath(b, a), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            writer.WriteToFile(BundlePath(b));
        }
    }
    std::string m_Root;
};

// Looks up every asset by name in each bundle, so the benchmarks pay for reaching the content as
// well as for opening the bundles. Every entry must be a loaded bundle, since it is dereferenced
// directly.
size_t ReadAll(const std::vector<Ref<AssetBundle>>& bundles) {
    size_t total = 0;
    for (const Ref<AssetBundle>& bundle : bundles)
        for (int a = 0; a < kAssetsPerBundle; ++a) total += bundle->LoadAsset<TextAsset>(AssetName(a))->bytes().size();
    return total;
}

void BM_LoadBundlesSync(benchmark::State& state) {
    const Content& content = Content::Get();
    FrameDriver driver;
    for (auto _ : state) {
        std::vector<Ref<AssetBundle>> bundles;
        for (int b = 0; b < kBundles; ++b) bundles.push_back(AssetBundle::LoadFromFile(content.BundlePath(b)));
        benchmark::DoNotOptimize(ReadAll(bundles));
        // Unloading sits inside the timed loop, so its cost is part of the result and the next
        // iteration has to load again.
        AssetBundle::UnloadAllAssetBundles(true);
    }
    state.SetItemsProcessed(state.iterations() * kBundles * kAssetsPerBundle);
}
BENCHMARK(BM_LoadBundlesSync)->Unit(benchmark::kMillisecond);

void BM_LoadBundlesAsync(benchmark::State& state) {
    const Content& content = Content::Get();
    FrameDriver driver;
    int64_t frames = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<AssetBundleCreateRequest>> requests;
        // All 100 requests are issued before the first frame step, so their work can overlap.
        for (int b = 0; b < kBundles; ++b) requests.push_back(AssetBundle::LoadFromFileAsync(content.BundlePath(b)));
        // Requests are awaited in order, but one step may finish several; those already done add
        // no frames when their turn comes.
        for (const auto& request : requests)
            while (!request->isDone()) {
                driver.Step();
                ++frames;
            }
        std::vector<Ref<AssetBundle>> bundles;
        // Bundles are collected only after every request reports done.
        for (const auto& request : requests) bundles.push_back(request->assetBundle());
        benchmark::DoNotOptimize(ReadAll(bundles));
        AssetBundle::UnloadAllAssetBundles(true);
    }
    state.SetItemsProcessed(state.iterations() * kBundles * kAssetsPerBundle);
    // An average over the run: 300 steps in 100 iterations would show as 3.
    state.counters["frames_per_load"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
// Wall time is used because the unpacking happens on worker threads, which the main thread's CPU
// time would leave out.
BENCHMARK(BM_LoadBundlesAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening, allocating a buffer and reading are all timed for each file, with no unpacking or asset
// objects.
void BM_ReadPlainFiles(benchmark::State& state) {
    const Content& content = Content::Get();
    for (auto _ : state) {
        size_t total = 0;
        for (int b = 0; b < kBundles; ++b)
            for (int a = 0; a < kAssetsPerBundle; ++a) {
                std::ifstream in(content.PlainPath(b, a), std::ios::binary);
                std::vector<uint8_t> bytes(kAssetBytes);
                in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                // Counts the bytes actually read, so a short read lowers the total.
                total += static_cast<size_t>(in.gcount());
            }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kBundles * kAssetsPerBundle);
}
BENCHMARK(BM_ReadPlainFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
