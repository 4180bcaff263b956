/*
 * Throws whenever cancelling is asked for, keeping the exception header out of the class's header.
 */
#include "client/sdk/DefaultNativeService.h"

#include "kiln/base/Exceptions.h"

namespace CustomSdk {

void DefaultNativeService::CancelVibrate() {
    throw System::NotImplementedException("DefaultNativeService.CancelVibrate is not implemented");
}

} // namespace CustomSdk
