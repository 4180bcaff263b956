// How JSON reading grows with the number of keys in one object (10 000,
// 100 000 and 1 000 000 keys, as a hostile boot file or a huge bundle index
// holds them). Each row fits its own complexity; ours should read O(N).
//
// Beside it, in the same run:
// - the floor: nlohmann's SAX parse of the same text into a handler that
//   keeps nothing. It lexes and checks every byte as our parse does, and
//   builds no value: no member, no string kept, no index.
// - a peer: nlohmann::json (members in a sorted map, so order is lost) of
//   the same text; it builds a value, at O(N log N).
// - the former path: nlohmann's own ordered_json parse, which searches the
//   members read so far for every key (O(N²)); run only up to 20 000 keys,
//   since 100 000 would take a minute an iteration.
// - a record read after the parse (five fields looked up in the large
//   object): lookups are linear scans, five of them, so still O(N).

#include "kiln/base/Json.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

struct FewSettings {
    std::string branch;
    int region_id = 0;
    bool update_mode = false;
    std::string missing_one;
    int missing_two = 0;
};

} // namespace

KILN_JSON_SCHEMA(FewSettings, KeepDefault, Field("branch", &FewSettings::branch),
                 Field("region_id", &FewSettings::region_id), Field("update_mode", &FewSettings::update_mode),
                 Field("missing_one", &FewSettings::missing_one), Field("missing_two", &FewSettings::missing_two));

namespace {

constexpr int64_t kFewestKeys = 10'000;
constexpr int64_t kMostKeys = 1'000'000;
constexpr int64_t kFormerPathMostKeys = 20'000;

// One flat object: numbers, texts and small arrays, the known settings last.
std::string ObjectText(int64_t keys) {
    std::string text = "{";
    for (int64_t i = 0; i < keys; ++i) {
        text += "\"setting_" + std::to_string(i) + "\":";
        switch (i % 3) {
        case 0: text += std::to_string(i); break;
        case 1: text += "\"value " + std::to_string(i) + "\""; break;
        default: text += "[true,null," + std::to_string(i) + "]"; break;
        }
        text += ',';
    }
    return text + R"("branch":"release","region_id":3,"update_mode":true})";
}

// Keeps nothing; every event just says go on.
struct DiscardingHandler : nlohmann::json_sax<nlohmann::ordered_json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

template <class Parse>
void RunParse(benchmark::State& state, Parse parse) {
    const std::string text = ObjectText(state.range(0));
    for (auto _ : state) parse(text);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_OrderedParse(benchmark::State& state) {
    RunParse(state, [](const std::string& text) { benchmark::DoNotOptimize(System::Json::ParseValue(text)); });
}

void BM_FloorSaxLexOnly(benchmark::State& state) {
    RunParse(state, [](const std::string& text) {
        DiscardingHandler handler;
        benchmark::DoNotOptimize(nlohmann::ordered_json::sax_parse(text, &handler));
    });
}

void BM_PeerSortedMapParse(benchmark::State& state) {
    RunParse(state, [](const std::string& text) { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
}

void BM_FormerPathNlohmannOrderedParse(benchmark::State& state) {
    RunParse(state, [](const std::string& text) { benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text)); });
}

void BM_RecordReadAfterParse(benchmark::State& state) {
    const nlohmann::ordered_json value = System::Json::ParseValue(ObjectText(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(System::Json::FromJson<FewSettings>(value));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_OrderedParse)->RangeMultiplier(10)->Range(kFewestKeys, kMostKeys)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_FloorSaxLexOnly)->RangeMultiplier(10)->Range(kFewestKeys, kMostKeys)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_PeerSortedMapParse)->RangeMultiplier(10)->Range(kFewestKeys, kMostKeys)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_FormerPathNlohmannOrderedParse)->DenseRange(kFewestKeys / 2, kFormerPathMostKeys, kFewestKeys / 2)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);
BENCHMARK(BM_RecordReadAfterParse)->RangeMultiplier(10)->Range(kFewestKeys, kMostKeys)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
