#pragma once
// The launcher's asset preparation served by the asset manager: Prepare
// asks AssetsManager (made on the "Manager" object on first use) to prepare
// and passes the ready callback on. A preparation that fails is logged and
// the launcher waits, as it does for any failed preparation. Install puts
// it in place of the default (the application does at start-up).

#include "startup/launch/seams/AssetsPreparation.h"

namespace Launch::Seams {

class AssetsManagerPreparation : public IAssetsPreparation {
public:
    static constexpr const char* kFailedLog =
        "AssetsManagerPreparation.Prepare> the assets could not be prepared, the launch waits: ";

    void Prepare(System::Action<> callback) override;

    static void Install();
};

} // namespace Launch::Seams
