#include "startup/launch/states/UpdateHotFilesState.h"

namespace Launch {

void UpdateHotFilesState::Enter() {
    Entered(true);
    Next();
}

} // namespace Launch
