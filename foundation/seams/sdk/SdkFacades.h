#pragma once
// The process-wide facade surface (the MarloSdk instance's place). The default
// is NeutralSdkFacades; the facade layer, or a test, installs a real one.

#include "foundation/seams/sdk/ISdkFacades.h"

#include <memory>

namespace Foundation::Seams {

class SdkFacades {
public:
    // Never null. Held by the caller for the call, so a Set meanwhile is safe.
    static std::shared_ptr<ISdkFacades> Current();
    // Null goes back to the neutral facades.
    static void Set(std::shared_ptr<ISdkFacades> facades);
    static void Reset();
};

} // namespace Foundation::Seams
