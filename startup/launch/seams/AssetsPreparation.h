#pragma once
// What the launcher needs of the asset manager: AssetsManager.Prepare(callback),
// which readies the path-to-bundle mapping and the manifest and then calls
// back. The asset manager installs itself here; until then the default has
// nothing to prepare and calls back at once. Main thread only.

#include "kiln/base/Delegate.h"

#include <memory>

namespace Launch::Seams {

class IAssetsPreparation {
public:
    virtual ~IAssetsPreparation() = default;
    // Calls `callback` once the assets are ready (possibly inside the call).
    virtual void Prepare(System::Action<> callback) = 0;
};

class AssetsPreparation {
public:
    static void Prepare(System::Action<> callback);
    // Null goes back to the default.
    static void Set(std::shared_ptr<IAssetsPreparation> preparation);
    static void Reset();
};

} // namespace Launch::Seams
