#include "foundation/seams/sdk/NeutralSdkFacades.h"

namespace Foundation::Seams {

// A null callback is tolerated: the facades take it from scripts.

void NeutralSdkFacades::InitializeSDK(InitCallback callback) {
    if (callback) callback(kNotReadyCode, kNotReadySubCode);
}

void NeutralSdkFacades::GetCurrentMemory(int& uniqueMemory, int& totalMemory) {
    uniqueMemory = 0;
    totalMemory = 0;
}

void NeutralSdkFacades::ShowAuthorizeIDFAView(AuthorizeCallback callback) {
    if (callback) callback(kNotReadyCode, kNotReadySubCode, kUnknownFlag);
}

void NeutralSdkFacades::ShowHomePage(HomePageCallback callback) {
    if (callback) callback(0, 0, true, kNoProtocolServiceVersionFlag);
}

} // namespace Foundation::Seams
