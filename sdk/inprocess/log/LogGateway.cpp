/*
 * Chooses the address for each upload and learns from the outcome. Select returns the sticky
 * address if there is one, otherwise it fills the missing tables and lets Pick draw from the
 * regular table or, when that is empty, from the CDN table. The callback returned with the address
 * feeds the result back: success makes the address sticky, failure lowers its credit or removes
 * it. All of this acts on one process-wide state without a lock.
 */
#include "sdk/inprocess/log/LogGateway.h"

#include "kiln/base/Exceptions.h"
#include "sdk/inprocess/log/LogConfig.h"

#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

namespace {

struct GatewayState {
    // An unset table has not been built yet; a table that is set but empty has used up its
    // addresses or had none. Build fills only the first kind.
    std::optional<Gateway::Table> gatewaysNormal;
    std::optional<Gateway::Table> gatewaysDCDN;
    std::optional<std::string> currentUrl;
    bool isChineseMainland = false;
    std::function<size_t(size_t)> pick;
    uint64_t generation = 0; // grows with every Reset: an outcome for dropped tables is ignored
};

GatewayState& State() {
    static GatewayState s_State;
    return s_State;
}

// The count must be at least 1, since count - 1 would wrap around for 0. Select ensures this by
// passing only non-empty tables to Pick.
size_t RandomIndex(size_t count) {
    static std::mt19937_64 s_Random{std::random_device{}()};
    return std::uniform_int_distribution<size_t>(0, count - 1)(s_Random);
}

Gateway::Table TableOf(const std::vector<std::string>& addresses) {
    Gateway::Table table;
    // A host listed twice becomes one entry, so it gets neither extra credit nor a better chance
    // of being picked.
    for (const std::string& address : addresses) table.emplace(address, LogConfig::GatewayURLRetryTimesMax);
    return table;
}

void Build(GatewayState& state) {
    if (!state.gatewaysNormal)
        state.gatewaysNormal = TableOf(state.isChineseMainland ? LogConfig::MainlandGatewaysNormal()
                                                               : LogConfig::OverseasGatewaysNormal());
    if (!state.gatewaysDCDN)
        state.gatewaysDCDN = TableOf(state.isChineseMainland ? LogConfig::MainlandGatewaysDcdn()
                                                             : LogConfig::OverseasGatewaysDcdn());
}

} // namespace

Gateway::Choice Gateway::Select(bool isChineseMainland) {
    GatewayState& state = State();
    // A change of region drops the tables and the sticky address, as they belong to the other
    // region.
    if (isChineseMainland != state.isChineseMainland) {
        state.isChineseMainland = isChineseMainland;
        Reset();
    }
    if (state.currentUrl) {
        return {*state.currentUrl, [](bool ok) {
                    // A failure of the sticky address costs it no credit. It only ends the
                    // stickiness, and the next Select draws from the tables again.
                    if (!ok) State().currentUrl.reset();
                }};
    }
    // The first pass may find both tables used up. Reset then lets the second pass rebuild them
    // with full credit; if they are still empty, the region has no address configured.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Build(state);
        if (!state.gatewaysNormal->empty()) return Pick(*state.gatewaysNormal);
        if (!state.gatewaysDCDN->empty()) return Pick(*state.gatewaysDCDN);
        Reset();
    }
    throw System::InvalidOperationException(kNoAddress);
}

Gateway::Choice Gateway::Pick(Table& gateways) {
    GatewayState& state = State();
    // The modulo keeps an installed pick in range: with 3 addresses, a returned 5 selects index 2.
    const size_t index = state.pick ? state.pick(gateways.size()) % gateways.size() : RandomIndex(gateways.size());
    const std::string address = std::next(gateways.begin(), static_cast<std::ptrdiff_t>(index))->first;
    const bool dcdn = state.gatewaysDCDN && &gateways == &*state.gatewaysDCDN;
    const bool shared = dcdn || (state.gatewaysNormal && &gateways == &*state.gatewaysNormal);
    // A table that is not one of the two shared ones is held by pointer, so its owner must keep it
    // alive until the callback has run.
    Table* own = shared ? nullptr : &gateways;
    return {address, [own, dcdn, address, generation = state.generation](bool ok) {
                GatewayState& live = State();
                if (ok) {
                    live.currentUrl = address;
                    return;
                }
                Table* table = own;
                if (!table) {
                    // The shared tables are looked up again instead of being held by pointer,
                    // because Reset may have destroyed them since. A failure from an older
                    // generation must not lower the credit of a rebuilt table.
                    if (live.generation != generation) return;
                    auto& slot = dcdn ? live.gatewaysDCDN : live.gatewaysNormal;
                    if (!slot) return;
                    table = &*slot;
                }
                auto entry = table->find(address);
                if (entry == table->end()) return;
                // Starting from a credit of 2, the first failure leaves 1 and the second removes
                // the address.
                if (entry->second < 2) table->erase(entry);
                else --entry->second;
            }};
}

// The region and the installed pick survive; only the tables and the sticky address go.
void Gateway::Reset() {
    GatewayState& state = State();
    state.gatewaysNormal.reset();
    state.gatewaysDCDN.reset();
    state.currentUrl.reset();
    ++state.generation;
}

void Gateway::SetRandomPick(std::function<size_t(size_t)> pick) { State().pick = std::move(pick); }

std::optional<std::string> Gateway::CurrentUrl() { return State().currentUrl; }

std::optional<int32_t> Gateway::Credit(const std::string& address) {
    GatewayState& state = State();
    for (const auto* table : {&state.gatewaysNormal, &state.gatewaysDCDN}) {
        if (!*table) continue;
        if (auto entry = (*table)->find(address); entry != (*table)->end()) return entry->second;
    }
    return std::nullopt;
}

void Gateway::ResetForTests() {
    Reset();
    State().isChineseMainland = false;
    State().pick = nullptr;
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
