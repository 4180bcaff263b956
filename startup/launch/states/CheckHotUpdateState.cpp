#include "startup/launch/states/CheckHotUpdateState.h"

namespace Launch {

void CheckHotUpdateState::Enter() {
    Entered(true);
    Next();
}

} // namespace Launch
