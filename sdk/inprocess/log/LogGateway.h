#pragma once
// Gateway: the log gateway address of each upload. A sticky address (the
// last one that took a batch) is used until it fails; otherwise one address
// of the region's regular list is picked at random, else of its CDN list;
// each failure spends one of an address's two credits, and an address out of
// credit leaves its table until both tables are empty and are rebuilt.
// Shared by every logger; main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

class Gateway {
public:
    static constexpr const char* kNoAddress = "No log gateway address is configured.";

    // The address and the callback that reports its outcome (true: the batch was taken).
    using Choice = std::pair<std::string, std::function<void(bool)>>;
    using Table = std::map<std::string, int32_t>;

    // System::InvalidOperationException kNoAddress when the region has no address at all.
    static Choice Select(bool isChineseMainland);
    static Choice Pick(Table& gateways);
    static void Reset();

    // The random pick: an index below the count (tests install their own).
    static void SetRandomPick(std::function<size_t(size_t)> pick);
    static std::optional<std::string> CurrentUrl();
    // Remaining credit of an address in either table; nullopt when it is in neither.
    static std::optional<int32_t> Credit(const std::string& address);
    static void ResetForTests();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log
