// One SDK call across the native bridge and back: IPayService's
// GetProductLocalizePrice with 20 product ids answering 20 prices, through
// the generated proxy, the converter, the Java stand-in (String[] in and
// out, read by raw reference), the simulated native side's skeleton (strict
// decoding, the operation, encoding) and back to the declared result type.
// The simulated classes record nothing here.
//
// Floor, in the same run: the same four JSON conversions alone with the same
// mapper (ids written and read, prices written and read) around the same
// operation (20 prices made from the ids); nothing else: no boxing, no Java
// stand-in, no registry, no dispatch.

#include "bench/support/AllocationCounter.h"

#include "kiln/base/Json.h"
#include "kiln/engine/FrameDriver.h"
#include "platform/android/AndroidJNI.h"
#include "platform/android/AndroidJavaRegistry.h"
#include "sdk/bridge/adapter/SDK.h"
#include "sdk/bridge/platform/RunOnMainThread.h"
#include "sdk/bridge/simulated/SimulatedNativeSdk.h"
#include "sdk/core/services/IPayService.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Quillon::BrennSDK::Services::IPayService;
using Quillon::BrennSDK::Services::ProductLocalizePrice;
using Wendal::Cross::Api::Boxed;

constexpr int kProducts = 20;

using Ids = std::optional<std::vector<std::string>>;
using Prices = std::optional<std::vector<ProductLocalizePrice>>;

Ids ProductIds() {
    std::vector<std::string> ids;
    for (int i = 0; i < kProducts; ++i) ids.push_back("com.marlo.hero.gems_pack_" + std::to_string(i));
    return ids;
}

Prices PricesOf(const Ids& ids) {
    std::vector<ProductLocalizePrice> prices;
    for (const std::string& id : ids.value_or(std::vector<std::string>{})) {
        ProductLocalizePrice price;
        price.ProductId = id;
        price.Amount = "6.00";
        price.Currency = "CNY";
        price.Price = "\u00a56.00";
        prices.push_back(std::move(price));
    }
    return prices;
}

void Report(benchmark::State& state, int64_t allocations) {
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_BridgeRoundTrip(benchmark::State& state) {
    KilnEngine::FrameDriver engine;
    KilnEngine::AndroidJavaRegistry::ResetForTests();
    auto native = Wendal::Platform::Simulated::SimulatedNativeSdk::Install();
    native->SetRecording(false);
    native->AddHandledService("PayService");
    native->SetOperationHandler("PayService", "getProductLocalizePrice", [](std::span<const Boxed> args) {
        return Boxed::Of<Prices>(PricesOf(args[0].As<Ids>()));
    });
    std::shared_ptr<IPayService> pay = Brenn::Adapter::SDK::GetService<IPayService>();
    const Ids ids = ProductIds();
    if (pay->GetProductLocalizePrice(ids)->size() != kProducts) state.SkipWithError("the round trip lost prices");

    const int64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        Prices prices = pay->GetProductLocalizePrice(ids);
        benchmark::DoNotOptimize(prices);
    }
    Report(state, Bench::AllocationCount() - before);

    pay.reset();
    engine.Step(2);
    Brenn::Adapter::SDK::ResetForTests();
    Wendal::Platform::RunOnMainThread::ResetForTests();
    Wendal::Platform::Simulated::SimulatedNativeSdk::ResetForTests();
    KilnEngine::AndroidJNI::ResetForTests();
}
BENCHMARK(BM_BridgeRoundTrip);

void BM_FloorJsonConversions(benchmark::State& state) {
    const Ids ids = ProductIds();
    const int64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        std::string idsText = System::Json::Serialize(ids);
        Ids read = System::Json::Parse<Ids>(idsText);
        std::string pricesText = System::Json::Serialize(PricesOf(read));
        Prices prices = System::Json::Parse<Prices>(pricesText);
        benchmark::DoNotOptimize(prices);
    }
    Report(state, Bench::AllocationCount() - before);
}
BENCHMARK(BM_FloorJsonConversions);

} // namespace

BENCHMARK_MAIN();
