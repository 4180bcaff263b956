#pragma once
// Launch::ExportDatabaseState: the first-run export of the packaged file list and version record.
// Until the export is built it only reports itself and moves on along its first
// declared transition (Next).

#include "startup/launch/LaunchState.h"

namespace Launch {

class ExportDatabaseState : public LaunchState {
    FSMING_TYPE_NAME(ExportDatabaseState, "Launch.ExportDatabaseState")

public:
    void Enter();
};

} // namespace Launch
