// Record mapping costs against plain nlohmann parsing of the same text, so
// the mapper's own overhead (field lookup, path tracking) stays visible.

#include "kiln/base/Json.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

struct Hero {
    int id = 0;
    std::string name;
    int level = 1;
    double power = 0;
    std::vector<int> skills;
    std::optional<std::string> title;
};

struct Roster {
    int version = 0;
    std::vector<Hero> heroes;
};

} // namespace

// One schema serves both directions: RosterText writes these keys through Serialize, and Parse
// looks the same keys up again.
KILN_JSON_SCHEMA(Hero, KeepDefault, Field("id", &Hero::id), Field("name", &Hero::name), Field("level", &Hero::level),
                 Field("power", &Hero::power), Field("skills", &Hero::skills), Field("title", &Hero::title));
KILN_JSON_SCHEMA(Roster, KeepDefault, Field("version", &Roster::version), Field("heroes", &Roster::heroes));

namespace {

constexpr int HeroCount = 500;

std::string RosterText() {
    Roster roster;
    roster.version = 3;
    for (int i = 0; i < HeroCount; ++i) {
        // The values follow Hero's declaration order, so reordering its fields breaks this line.
        // For i = 61 the hero gets level 1 (61 % 60), power 76.25, skills {1, 2, 3, 61} and no
        // title.
        roster.heroes.push_back({i, "hero_" + std::to_string(i), i % 60, i * 1.25, {1, 2, 3, i}, std::nullopt});
    }
    return System::Json::Serialize(roster);
}

// The baseline: the text is built before the loop, so only parsing into a generic value is timed.
void BM_ParseValueOnly(benchmark::State& state) {
    std::string text = RosterText();
    for (auto _ : state) benchmark::DoNotOptimize(System::Json::ParseValue(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseValueOnly);

// Reads the same text as BM_ParseValueOnly, so the difference between the two times is the cost of
// filling Roster and its heroes.
void BM_ParseRecords(benchmark::State& state) {
    std::string text = RosterText();
    for (auto _ : state) benchmark::DoNotOptimize(System::Json::Parse<Roster>(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseRecords);

// The roster is parsed once, untimed; the loop measures writing alone.
void BM_SerializeRecords(benchmark::State& state) {
    Roster roster = System::Json::Parse<Roster>(RosterText());
    for (auto _ : state) benchmark::DoNotOptimize(System::Json::Serialize(roster));
}
BENCHMARK(BM_SerializeRecords);

} // namespace

BENCHMARK_MAIN();
