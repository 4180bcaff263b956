/*
 * Puts the platform's protocol and consent pages behind calls that each ask hasService() first and
 * then fetch the service through GetProvider(). The pages that report an answer run through
 * AsyncCall, with Read turning the result into an (accepted, version) pair; the others run through
 * Operations::SyncVoid and report nothing back. The static DefaultProvider is read at the moment
 * of each lookup, so a change to it takes effect without rebuilding the facade.
 */
#include "sdk/facades/SdkProtocolService.h"

#include "sdk/facades/SdkOperations.h"

#include <tuple>
#include <utility>

namespace Marlo {

namespace {

using Quillon::BrennSDK::Services::IProtocolService;
using Quillon::BrennSDK::Services::ProtocolShowResult;
using Answered = std::optional<ProtocolShowResult>;
using PageValues = std::tuple<bool, int>;

// Label("ShowHomePage") gives "SdkProtocolService.ShowHomePage".
std::string Label(const char* operation) { return std::string("SdkProtocolService.") + operation; }

// A success without a result record cannot be read: no consent.
std::optional<PageValues> Read(const Answered& result) {
    if (!result) return std::nullopt;
    // Both callback types take this pair in the same order. What differs is where the two codes
    // go: before the pair with CodesAt::First, after it with CodesAt::Last.
    return PageValues(result->IsAccept, result->VersionFlag);
}

} // namespace

// SelectProvider can return null, so its result passes through Require together with the interface
// name before anything is called on it.
std::shared_ptr<IProtocolService> SdkProtocolService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IProtocolService::InterfaceName);
}

// Asks the service manager directly, so the probe neither reads nor fills the cache in m_Service
// that GetProvider() uses.
bool SdkProtocolService::hasService() {
    return _hasService.Has([] { return SdkService<IProtocolService>::GetService(DefaultProvider) != nullptr; });
}

template <class Show>
void SdkProtocolService::ShowPage(const char* label, PageCallback callback, Show show) {
    if (!hasService()) {
        // This runs on the caller's stack before ShowPage returns, so whatever the callback relies
        // on must be set up before the call.
        if (callback) callback(0, 0, true, kAcceptedVersionFlag);
        return;
    }
    AsyncCall<CodesAt::First, Answered, PageCallback, PageValues>{
        .Label = Label(label), .Done = std::move(callback), .Neutral = {false, 0}, .Convert = &Read}
        .Run([&] { return show(*GetProvider()); });
}

void SdkProtocolService::ShowHomePage(PageCallback callback) {
    ShowPage("ShowHomePage", std::move(callback), [](IProtocolService& service) { return service.ShowHomePage(); });
}

void SdkProtocolService::ShowOpenBidding(PageCallback callback) {
    ShowPage("ShowOpenBidding", std::move(callback),
             [](IProtocolService& service) { return service.ShowOpenBidding(); });
}

// Does not share ShowPage: the callback takes its codes last, and a missing service must count as
// refusal here, where ShowPage reports acceptance.
void SdkProtocolService::ShowPersonalized(PersonalizedCallback callback) {
    if (!hasService()) {
        if (callback) callback(false, 0, SdkHelper::kNotSdkErrorCode, SdkHelper::kNotSdkErrorCode);
        return;
    }
    AsyncCall<CodesAt::Last, Answered, PersonalizedCallback, PageValues>{
        .Label = Label("ShowPersonalized"), .Done = std::move(callback), .Neutral = {false, 0}, .Convert = &Read}
        .Run([&] { return GetProvider()->ShowPersonalized(); });
}

// Name serves as the facade method, the label text and the service method, so the two methods must
// be spelled alike.
#define KILN_PROTOCOL_PAGE(Name)                                                                           \
    void SdkProtocolService::Name() {                                                                      \
        if (!hasService()) return;                                                                         \
        Operations::SyncVoid(Label(#Name), [&] { GetProvider()->Name(); });                                \
    }

KILN_PROTOCOL_PAGE(ShowPrivacyPolicy)
KILN_PROTOCOL_PAGE(ShowUserAgreement)
KILN_PROTOCOL_PAGE(ShowThirdPartyCheckList)
KILN_PROTOCOL_PAGE(ShowPersonalCheckList)

#undef KILN_PROTOCOL_PAGE

void SdkProtocolService::ShowAgeConfirm(int age) {
    if (!hasService()) return;
    // Written out by hand because the macro fits only calls without arguments.
    Operations::SyncVoid(Label("ShowAgeConfirm"), [&] { (void)GetProvider()->ShowAgeConfirm(age); });
}

} // namespace Marlo
