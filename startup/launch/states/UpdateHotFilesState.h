#pragma once
// Launch::UpdateHotFilesState: downloads the changed content files.
// Until the download is built it only reports itself and moves on along its first
// declared transition (Next).

#include "startup/launch/LaunchState.h"

namespace Launch {

class UpdateHotFilesState : public LaunchState {
    FSMING_TYPE_NAME(UpdateHotFilesState, "Launch.UpdateHotFilesState")

public:
    void Enter();
};

} // namespace Launch
