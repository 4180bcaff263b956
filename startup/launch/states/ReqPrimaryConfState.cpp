#include "startup/launch/states/ReqPrimaryConfState.h"

namespace Launch {

void ReqPrimaryConfState::Enter() {
    Entered(true);
    Next();
}

} // namespace Launch
