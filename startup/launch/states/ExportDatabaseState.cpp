#include "startup/launch/states/ExportDatabaseState.h"

namespace Launch {

void ExportDatabaseState::Enter() {
    Entered(true);
    Next();
}

} // namespace Launch
