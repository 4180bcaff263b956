#pragma once
// How the device can reach the internet, as the engine numbers it. Only a hint
// for the game (e.g. warn before a big download on carrier data); a request
// can still fail while this says reachable.

namespace KilnEngine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

} // namespace KilnEngine
