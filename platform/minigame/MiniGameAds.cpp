/*
 * Keeps one process-wide map from ad host to its installed ads.
 */
#include "platform/minigame/MiniGameAds.h"

#include <map>
#include <utility>

namespace KilnEngine::MiniGame {

namespace {

// Built on first use, so it is ready even for calls made during static initialisation.
std::map<AdHost, std::shared_ptr<IMiniGameAds>>& Installed() {
    static std::map<AdHost, std::shared_ptr<IMiniGameAds>> s_Ads;
    return s_Ads;
}

} // namespace

std::shared_ptr<IMiniGameAds> MiniGameAds::Of(AdHost host) {
    auto found = Installed().find(host);
    // Looking up with find adds no entry for a missing host.
    return found == Installed().end() ? nullptr : found->second;
}

void MiniGameAds::Set(AdHost host, std::shared_ptr<IMiniGameAds> ads) { Installed()[host] = std::move(ads); }

void MiniGameAds::ResetForTests() { Installed().clear(); }

} // namespace KilnEngine::MiniGame
