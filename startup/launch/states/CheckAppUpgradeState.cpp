#include "startup/launch/states/CheckAppUpgradeState.h"

namespace Launch {

void CheckAppUpgradeState::Enter() {
    Entered(true);
    Next();
}

} // namespace Launch
